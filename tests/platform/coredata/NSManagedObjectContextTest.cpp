#include "TestStore.h"

#include "platform/foundation/NSDate.h"
#include "platform/coredata/ReadDeadline.h"
#include "platform/foundation/NSLog.h"
#include "tests/support/ScopedEnvironment.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace coredata;
using foundation::NSDate;
using foundation::NSNumber;
using testmodel::TempDir;

namespace {

// An entity class as the system declares them: typed getters over the accessors by name.
class Meal : public NSManagedObject {
public:
    std::optional<std::string> name() const { return stringForKey("name"); }
};

struct Diary : ::testing::Test {
    testsupport::ScopedEnvironment environment;
    TempDir dir;
    std::shared_ptr<const NSManagedObjectModel> model = testmodel::loadModel(dir);
    std::string path = dir.file("Test.sqlite");

    testmodel::Opened openStore() { return testmodel::open(model, {testmodel::sqliteDescription(path)}); }
    // Opens the store for reading only, as the extensions do; the switch is read while it loads, so
    // the store keeps reading only after the switch is put back.
    testmodel::Opened openForReading(const std::string& file) {
        testsupport::ScopedEnvironment reading;
        NSPersistentStore::setOpensExistingStoresForReadingOnly(true);
        return testmodel::open(model, {testmodel::sqliteDescription(file)});
    }
};

}  // namespace

TEST_F(Diary, InsertSaveAndFetchAgainFromAFreshContainer) {
    {
        auto o = openStore();
        ASSERT_FALSE(o.errors.at(0).has_value());
        auto ctx = o.context();
        auto day = ctx->insertNewObjectForEntityForName("Day");
        day->setDate("date", NSDate(123456.5));
        day->setNumber("calories", NSNumber::withDouble(1450.25));
        day->setNumber("steps", NSNumber::withInteger(9000));
        day->setString("note", "Ünïcode ✓");
        auto food = ctx->insertNewObjectForEntityForName("Food");
        food->setString("name", "Egg");
        for (int i = 0; i < 3; ++i) {
            auto meal = ctx->insertNewObjectForEntityForName("Meal");
            meal->setString("name", "meal " + std::to_string(i));
            meal->setNumber("quantity", NSNumber::withDouble(0.1));
            meal->setNumber("isPlanned", NSNumber::withInteger(i == 1 ? 7 : 0));
            meal->setObject("day", day);
            if (i == 0) meal->setObject("food", food);
        }
        EXPECT_TRUE(day->isInserted());
        EXPECT_EQ(day->setForKey("meals").size(), 3u);  // unsaved links are seen before the save
        NSError error;
        ASSERT_TRUE(ctx->save(&error)) << error.description();
        EXPECT_FALSE(ctx->hasChanges());
        EXPECT_FALSE(day->objectID().isTemporaryID());
    }
    auto o = openStore();
    ASSERT_FALSE(o.errors.at(0).has_value());
    auto ctx = o.context();
    auto days = ctx->executeFetchRequest(NSFetchRequest("Day"));
    ASSERT_EQ(days.size(), 1u);
    auto day = days[0];
    EXPECT_EQ(day->dateForKey("date"), NSDate(123456.5));
    EXPECT_EQ(day->numberForKey("calories"), NSNumber::withDouble(1450.25));
    EXPECT_EQ(day->numberForKey("steps"), NSNumber::withInteger(9000));
    EXPECT_EQ(day->stringForKey("note"), "Ünïcode ✓");
    auto meals = day->setForKey("meals");
    ASSERT_EQ(meals.size(), 3u);
    EXPECT_EQ(meals[0]->objectForKey("day"), day);  // one object per record in a context
    EXPECT_EQ(meals[0]->objectForKey("food")->stringForKey("name"), "Egg");
    EXPECT_EQ(meals[1]->objectForKey("food"), nullptr);
    // Float attributes keep single precision; booleans come back as booleans.
    EXPECT_EQ(meals[0]->numberForKey("quantity"), NSNumber::withFloat(0.1f));
    EXPECT_EQ(meals[1]->numberForKey("isPlanned"), NSNumber::withBool(true));
    EXPECT_EQ(meals[0]->numberForKey("isPlanned"), NSNumber::withBool(false));
    EXPECT_FALSE(meals[2]->numberForKey("order").has_value());  // never set: absent
}

TEST_F(Diary, RegisteredClassesAreCreatedForTheirEntity) {
    NSManagedObject::registerClass<Meal>("Meal");
    auto o = openStore();
    auto meal = o.context()->insertNewObjectForEntityForName<Meal>("Meal");
    ASSERT_NE(meal, nullptr);
    meal->setString("name", "Soup");
    ASSERT_TRUE(o.context()->save());
    auto again = testmodel::open(model, {testmodel::sqliteDescription(path)});
    auto fetched = again.context()->executeFetchRequest(NSFetchRequest("Meal"));
    ASSERT_EQ(fetched.size(), 1u);
    auto typed = std::dynamic_pointer_cast<Meal>(fetched[0]);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->name(), "Soup");
    NSManagedObject::registerClassFactory("Meal", nullptr);
}

// The class registry is the environment's: a class registered in a test's environment is gone
// with it, and one registered around it is not seen inside it.
TEST_F(Diary, RegisteredClassesBelongToTheirEnvironment) {
    auto typedMeal = [&] {
        auto o = openStore();
        return std::dynamic_pointer_cast<Meal>(o.context()->insertNewObjectForEntityForName("Meal")) != nullptr;
    };
    {
        testsupport::ScopedEnvironment inner;
        NSManagedObject::registerClass<Meal>("Meal");
        EXPECT_TRUE(typedMeal());
    }
    EXPECT_FALSE(typedMeal());
    NSManagedObject::registerClass<Meal>("Meal");
    {
        testsupport::ScopedEnvironment inner;
        EXPECT_FALSE(typedMeal());
    }
    EXPECT_TRUE(typedMeal());
    NSManagedObject::registerClassFactory("Meal", nullptr);
}

TEST_F(Diary, UnknownKeysAnswerNothingAndLogOnce) {
    auto o = openStore();
    auto day = o.context()->insertNewObjectForEntityForName("Day");
    foundation::LogCapture log;
    EXPECT_FALSE(day->numberForKey("caloriez").has_value());
    day->setString("nope", "x");
    EXPECT_EQ(day->objectForKey("meals"), nullptr);  // a to-many asked as a to-one
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("caloriez"), std::string::npos);
    EXPECT_EQ(o.context()->insertNewObjectForEntityForName("Nothing"), nullptr);
}

TEST_F(Diary, ChangesAndDeletesFollowTheDeleteRules) {
    auto o = openStore();
    auto ctx = o.context();
    auto day = ctx->insertNewObjectForEntityForName("Day");
    auto food = ctx->insertNewObjectForEntityForName("Food");
    for (int i = 0; i < 2; ++i) {
        auto meal = ctx->insertNewObjectForEntityForName("Meal");
        meal->setObject("day", day);
        meal->setObject("food", food);
    }
    ASSERT_TRUE(ctx->save());

    // Deleting a food nullifies the meals' link; deleting a day cascades to its meals.
    ctx->deleteObject(food);
    EXPECT_TRUE(food->isDeleted());
    EXPECT_TRUE(ctx->executeFetchRequest(NSFetchRequest("Food")).empty());  // gone before the save
    EXPECT_EQ(ctx->countForFetchRequest(NSFetchRequest("Food")), 0u);
    ASSERT_TRUE(ctx->save());
    EXPECT_EQ(food->managedObjectContext(), nullptr);
    for (auto& m : ctx->executeFetchRequest(NSFetchRequest("Meal"))) EXPECT_EQ(m->objectForKey("food"), nullptr);
    testmodel::RawDB raw(path);
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZMEAL WHERE ZFOOD IS NOT NULL"), "0");

    ctx->deleteObject(day);
    ASSERT_TRUE(ctx->save());
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZMEAL"), "0");
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZDAY"), "0");
    EXPECT_EQ(ctx->countForFetchRequest(NSFetchRequest("Meal")), 0u);
}

TEST_F(Diary, MovingAnObjectBetweenToManySetsUpdatesBothSides) {
    auto o = openStore();
    auto ctx = o.context();
    auto a = ctx->insertNewObjectForEntityForName("Day");
    auto b = ctx->insertNewObjectForEntityForName("Day");
    auto meal = ctx->insertNewObjectForEntityForName("Meal");
    a->addObject("meals", meal);
    ASSERT_TRUE(ctx->save());
    b->addObject("meals", meal);  // unsaved move
    EXPECT_TRUE(a->setForKey("meals").empty());
    ASSERT_EQ(b->setForKey("meals").size(), 1u);
    b->removeObject("meals", meal);
    EXPECT_EQ(meal->objectForKey("day"), nullptr);
    a->addObject("meals", meal);
    ASSERT_TRUE(ctx->save());
    EXPECT_EQ(a->setForKey("meals").size(), 1u);
    EXPECT_TRUE(b->setForKey("meals").empty());
}

TEST_F(Diary, PrimaryKeysCountOnAcrossSavesAndAreKeptPerEntity) {
    auto o = openStore();
    auto ctx = o.context();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2; ++i) ctx->insertNewObjectForEntityForName("Meal");
        ctx->insertNewObjectForEntityForName("Day");
        ASSERT_TRUE(ctx->save());
    }
    testmodel::RawDB raw(path);
    EXPECT_EQ(raw.value("SELECT group_concat(Z_PK) FROM (SELECT Z_PK FROM ZMEAL ORDER BY Z_PK)"), "1,2,3,4,5,6");
    EXPECT_EQ(raw.value("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = 'Meal'"), "6");
    EXPECT_EQ(raw.value("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME = 'Day'"), "3");
    EXPECT_EQ(raw.value("SELECT MIN(Z_OPT) || ',' || MAX(Z_OPT) FROM ZMEAL"), "1,1");
}

TEST_F(Diary, ConcurrentEditsFollowTheMergePolicy) {
    auto o = openStore();
    auto ctx = o.context();
    auto day = ctx->insertNewObjectForEntityForName("Day");
    day->setNumber("steps", NSNumber::withInteger(1));
    day->setString("note", "first");
    ASSERT_TRUE(ctx->save());

    auto other = o.container->newBackgroundContext();
    other->performBlockAndWait([&] {
        auto d = other->executeFetchRequest(NSFetchRequest("Day")).at(0);
        d->setString("note", "from the background");
        ASSERT_TRUE(other->save());
    });

    // The view context still holds its own change to `steps`: with the error policy the stale
    // record cannot be saved over; with property-object-trump each changed property wins.
    day->setNumber("steps", NSNumber::withInteger(2));
    NSError error;
    EXPECT_FALSE(ctx->save(&error));
    EXPECT_EQ(error.code(), NSManagedObjectMergeError);
    EXPECT_TRUE(ctx->hasChanges());
    ctx->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
    ASSERT_TRUE(ctx->save(&error)) << error.description();
    testmodel::RawDB raw(path);
    EXPECT_EQ(raw.value("SELECT ZSTEPS || '|' || ZNOTE FROM ZDAY"), "2|from the background");
}

TEST_F(Diary, BackgroundContextsRunOnTheirQueueAndMergeIntoTheViewContext) {
    auto o = openStore();
    auto view = o.context();
    view->setAutomaticallyMergesChangesFromParent(true);
    auto day = view->insertNewObjectForEntityForName("Day");
    day->setNumber("steps", NSNumber::withInteger(10));
    ASSERT_TRUE(view->save());
    EXPECT_EQ(day->numberForKey("steps").integerValue(), 10);

    auto bg = o.container->newBackgroundContext();
    std::atomic<bool> onMain{true}, done{false};
    std::thread::id queueThread;
    bg->performBlock([&] {
        onMain = NSThread::isMainThread();
        queueThread = std::this_thread::get_id();
        auto d = bg->executeFetchRequest(NSFetchRequest("Day")).at(0);
        d->setNumber("steps", NSNumber::withInteger(11));
        bg->save();
        done = true;
    });
    bg->performBlockAndWait([] {});  // the queue is serial: the block above has run
    EXPECT_TRUE(done);
    EXPECT_FALSE(onMain);
    EXPECT_NE(queueThread, std::this_thread::get_id());
    EXPECT_TRUE(NSThread::isMainThread());
    EXPECT_EQ(day->numberForKey("steps").integerValue(), 11);  // the object held here was refreshed
}

TEST_F(Diary, ObjectIdentifiersFindTheirRecords) {
    auto o = openStore();
    auto ctx = o.context();
    auto meal = ctx->insertNewObjectForEntityForName("Meal");
    EXPECT_TRUE(meal->objectID().isTemporaryID());
    EXPECT_EQ(ctx->objectWithID(meal->objectID()), meal);
    meal->setString("name", "Tea");
    ASSERT_TRUE(ctx->save());
    NSManagedObjectID id = meal->objectID();
    EXPECT_NE(id.URIRepresentation().find("/Meal/p1"), std::string::npos);

    auto bg = o.container->newBackgroundContext();
    bg->performBlockAndWait([&] {
        auto found = bg->existingObjectWithID(id);
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, meal);
        EXPECT_EQ(found->stringForKey("name"), "Tea");
    });
    ctx->deleteObject(meal);
    ASSERT_TRUE(ctx->save());
    NSError error;
    EXPECT_EQ(ctx->existingObjectWithID(id, &error), nullptr);
    EXPECT_EQ(error.code(), NSManagedObjectReferentialIntegrityError);
}

TEST_F(Diary, InMemoryStoreAtDevNull) {
    NSPersistentStoreDescription d("/dev/null");
    d.setType(NSInMemoryStoreType);
    auto o = testmodel::open(model, {d});
    ASSERT_FALSE(o.errors.at(0).has_value());
    auto ctx = o.context();
    ctx->insertNewObjectForEntityForName("Image")->setData("bytes", NSData{1, 2, 3});
    ASSERT_TRUE(ctx->save());
    auto images = ctx->executeFetchRequest(NSFetchRequest("Image"));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->dataForKey("bytes"), (NSData{1, 2, 3}));
    EXPECT_EQ(o.container->persistentStoreCoordinator()->persistentStores().at(0)->URL(), "/dev/null");
}

TEST_F(Diary, AnEntityWithoutAStoreCannotBeSaved) {
    auto o = openStore();  // the "Cloud" configuration only
    auto ctx = o.context();
    ctx->insertNewObjectForEntityForName("Image");
    NSError error;
    EXPECT_FALSE(ctx->save(&error));
    EXPECT_EQ(error.code(), NSPersistentStoreSaveError);
    EXPECT_TRUE(ctx->executeFetchRequest(NSFetchRequest("Image")).empty());
}

TEST_F(Diary, ObjectsOutlivingTheirContextKeepTheirValuesButNoLinks) {
    auto o = openStore();
    auto ctx = o.context();
    auto meal = ctx->insertNewObjectForEntityForName("Meal");
    meal->setString("name", "kept");
    meal->setObject("day", ctx->insertNewObjectForEntityForName("Day"));  // held by the context only
    ctx->reset();  // the day goes away with the context's objects
    EXPECT_EQ(meal->managedObjectContext(), nullptr);
    EXPECT_EQ(meal->stringForKey("name"), "kept");
    EXPECT_EQ(meal->objectForKey("day"), nullptr);
    meal->setObject("day", nullptr);
    auto food = testmodel::open(model, {testmodel::sqliteDescription(dir.file("Other.sqlite"))}).context()->insertNewObjectForEntityForName("Food");
    food->addObject("meals", meal);
    EXPECT_TRUE(food->setForKey("meals").empty());
    EXPECT_FALSE(ctx->hasChanges());
}

// Fetched objects that are faults read their record when first used, so that they see it as it
// is then; fetching objects again refreshes those the context already holds, faults or not.
TEST_F(Diary, FaultsReadTheirRecordWhenFirstUsedAndFetchingAgainRefreshes) {
    {
        auto writer = openStore();
        for (const char* name : {"a", "b"}) writer.context()->insertNewObjectForEntityForName("Meal")->setString("name", name);
        ASSERT_TRUE(writer.context()->save());
    }
    auto reader = openStore();
    auto rename = [&](const std::string& name) {
        auto writer = openStore();  // another writer: its saves are not merged into the reader
        for (auto& m : writer.context()->executeFetchRequest(NSFetchRequest("Meal"))) m->setString("name", name);
        ASSERT_TRUE(writer.context()->save());
    };
    for (bool faults : {true, false}) {
        SCOPED_TRACE(faults ? "faults" : "loaded");
        NSFetchRequest request("Meal");
        request.setReturnsObjectsAsFaults(faults);
        auto meals = reader.context()->executeFetchRequest(request);
        ASSERT_EQ(meals.size(), 2u);
        meals[0]->stringForKey("name");
        rename(faults ? "renamed" : "renamed again");
        auto again = reader.context()->executeFetchRequest(request);
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[0], meals[0]);
        EXPECT_EQ(again[0]->stringForKey("name"), faults ? "renamed" : "renamed again");
        EXPECT_EQ(again[1]->stringForKey("name"), faults ? "renamed" : "renamed again");
    }

    // A fault whose record went away before it was used reads as absent values.
    reader.context()->reset();
    auto meals = reader.context()->executeFetchRequest(NSFetchRequest("Meal"));
    ASSERT_EQ(meals.size(), 2u);
    EXPECT_TRUE(meals[1]->isFault());
    ASSERT_TRUE(testmodel::RawDB(path).exec("DELETE FROM ZMEAL"));
    EXPECT_FALSE(meals[1]->stringForKey("name").has_value());
    EXPECT_FALSE(meals[1]->numberForKey("quantity").has_value());
    EXPECT_FALSE(meals[1]->isFault());
}

// Faults fetched together are read together when the first is used; each must still get its own
// record, whatever the order of the fetch and of their use, and a pending change of this context
// must survive a fetch that refreshes the others.
TEST_F(Diary, FaultsFetchedTogetherEachReadTheirOwnRecord) {
    constexpr int kMeals = 150;  // more than one read's worth
    {
        auto writer = openStore();
        auto day = writer.context()->insertNewObjectForEntityForName("Day");
        day->setNumber("steps", NSNumber::withInteger(42));
        for (int i = 0; i < kMeals; ++i) {
            auto meal = writer.context()->insertNewObjectForEntityForName("Meal");
            meal->setString("name", "meal " + std::to_string(i));
            meal->setNumber("order", NSNumber::withInteger(i));
            if (i % 3 == 0) meal->setObject("day", day);
        }
        ASSERT_TRUE(writer.context()->save());
    }
    auto reader = openStore();
    NSFetchRequest request("Meal");
    request.setSortDescriptors({NSSortDescriptor("order", false)});
    auto meals = reader.context()->executeFetchRequest(request);
    ASSERT_EQ(meals.size(), static_cast<size_t>(kMeals));
    for (int k = 0; k < kMeals; ++k) {
        const int i = (k * 37 + 11) % kMeals;  // every meal once, out of order
        const int order = kMeals - 1 - i;
        SCOPED_TRACE(order);
        EXPECT_EQ(meals[i]->stringForKey("name"), "meal " + std::to_string(order));
        EXPECT_EQ(meals[i]->numberForKey("order"), NSNumber::withInteger(order));
        auto day = meals[i]->objectForKey("day");
        EXPECT_EQ(day != nullptr, order % 3 == 0);
        if (day) {
            EXPECT_EQ(day->numberForKey("steps"), NSNumber::withInteger(42));
        }
    }

    meals[5]->setString("name", "changed here");
    {
        auto writer = openStore();
        for (auto& m : writer.context()->executeFetchRequest(NSFetchRequest("Meal"))) m->setString("name", "saved there");
        ASSERT_TRUE(writer.context()->save());
    }
    auto again = reader.context()->executeFetchRequest(request);
    ASSERT_EQ(again.size(), static_cast<size_t>(kMeals));
    for (int i : {0, 4, 5, 6, 149}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i], meals[i]);
        EXPECT_EQ(again[i]->stringForKey("name"), i == 5 ? "changed here" : "saved there");
    }
}

// A store opened for reading only becomes writable at its first save; the records it reads after
// that (faults of a new fetch, related objects) come through the writable connection.
TEST_F(Diary, AStoreOpenedForReadingReadsOnAfterItsFirstSave) {
    {
        auto writer = openStore();
        auto day = writer.context()->insertNewObjectForEntityForName("Day");
        for (const char* name : {"a", "b", "c"}) {
            auto meal = writer.context()->insertNewObjectForEntityForName("Meal");
            meal->setString("name", name);
            meal->setObject("day", day);
        }
        ASSERT_TRUE(writer.context()->save());
    }
    auto reader = openForReading(path);
    auto ctx = reader.context();
    auto meals = ctx->executeFetchRequest(NSFetchRequest("Meal"));
    ASSERT_EQ(meals.size(), 3u);
    EXPECT_EQ(meals[0]->stringForKey("name"), "a");
    EXPECT_NE(meals[0]->objectForKey("day"), nullptr);

    ctx->insertNewObjectForEntityForName("Meal")->setString("name", "d");
    NSError error;
    ASSERT_TRUE(ctx->save(&error)) << error.description();

    ctx->reset();
    meals = ctx->executeFetchRequest(NSFetchRequest("Meal"));
    ASSERT_EQ(meals.size(), 4u);
    EXPECT_EQ(meals[1]->stringForKey("name"), "b");
    EXPECT_EQ(meals[3]->stringForKey("name"), "d");
    auto day = meals[2]->objectForKey("day");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->setForKey("meals").size(), 3u);
}

// A store opened for reading only is named to SQLite by a URI: characters that mean something in
// a URI (or nothing in ASCII) in its path still lead to the same file.
TEST_F(Diary, AStoreOpenedForReadingIsFoundWhateverItsPathHolds) {
    for (const std::string name : {"a b.sqlite", "q?x#y.sqlite", "pct%41.sqlite", "Ünïcode ✓.sqlite", "semi;colon&amp.sqlite"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        {
            auto writer = testmodel::open(model, {testmodel::sqliteDescription(file)});
            writer.context()->insertNewObjectForEntityForName("Meal")->setString("name", name);
            ASSERT_TRUE(writer.context()->save());
        }
        auto reader = openForReading(file);
        ASSERT_FALSE(reader.errors.at(0).has_value()) << reader.errors[0]->description();
        auto meals = reader.context()->executeFetchRequest(NSFetchRequest("Meal"));
        ASSERT_EQ(meals.size(), 1u);
        EXPECT_EQ(meals[0]->stringForKey("name"), name);
    }
}

// Reads of a store opened for reading only share one state of the file for a short while: after
// it they see what another process saved meanwhile, and once the reader is idle it keeps no writer
// from checkpointing and emptying its log. (A writer of the same process would share the reader's
// read-only log index and could not write; the sqlite3 shell is the other process.)
TEST_F(Diary, ReadingOnlySharesOneStateOfTheFileForAShortWhile) {
    {
        auto writer = openStore();
        writer.context()->insertNewObjectForEntityForName("Meal")->setString("name", "a");
        ASSERT_TRUE(writer.context()->save());
    }
    auto reader = openForReading(path);
    auto count = [&] { return reader.context()->countForFetchRequest(NSFetchRequest("Meal")); };
    ASSERT_EQ(count(), 1u);

    auto shell = [&](const std::string& commands) {
        std::string out;
        FILE* pipe = popen(("sqlite3 '" + path + "' " + commands + " 2>&1").c_str(), "r");
        if (!pipe) return out;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
        return out;
    };
    // Whether another process could copy the whole log into the file and empty it.
    auto checkpointed = [&] { return shell("'PRAGMA wal_checkpoint(TRUNCATE);'").rfind("0|", 0) == 0; };

    // The new record stays in the log (the shell does not checkpoint when it closes), so that a
    // reader's state of the file is what keeps a checkpoint from copying it into the file.
    shell("'.dbconfig no_ckpt_on_close on' \"INSERT INTO ZMEAL (Z_ENT, Z_OPT, ZNAME) SELECT Z_ENT, 1, 'b' FROM ZMEAL LIMIT 1;\"");
    // Past the first state's time, the next read takes a new state of the file, no older than readAt.
    std::this_thread::sleep_for(NSPersistentStore::kReadTransactionReuseTime + std::chrono::milliseconds(20));
    const auto readAt = std::chrono::steady_clock::now();
    EXPECT_EQ(count(), 2u);
    const bool blocked = !checkpointed();
    if (std::chrono::steady_clock::now() - readAt < NSPersistentStore::kReadTransactionReuseTime / 2) {
        EXPECT_TRUE(blocked);  // the reader's state of the file is still in use
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool done = !blocked;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = checkpointed();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(count(), 2u);
}

TEST_F(Diary, ASaveThatFailsInTheSecondStoreLeavesOnlyItsOwnChangesPending) {
    const std::string local = dir.file("Local.sqlite");
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path, "Cloud"), testmodel::sqliteDescription(local, "Local")});
    ASSERT_FALSE(o.errors.at(0).has_value());
    ASSERT_FALSE(o.errors.at(1).has_value());
    auto ctx = o.context();
    {
        // Both stores exist on disk before the failure is injected into the second one.
        ctx->insertNewObjectForEntityForName("Food")->setString("name", "first");
        ctx->insertNewObjectForEntityForName("Image");
        NSError error;
        ASSERT_TRUE(ctx->save(&error)) << error.description();
    }
    testmodel::RawDB cloud(path), images(local);
    ASSERT_TRUE(images.exec("CREATE TRIGGER refuse BEFORE INSERT ON ZIMAGE BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    auto food = ctx->insertNewObjectForEntityForName("Food");
    food->setString("name", "Egg");
    ctx->insertNewObjectForEntityForName("Image");
    NSError error;
    EXPECT_FALSE(ctx->save(&error));
    // The first store committed its row: that object is saved, and only the image is still pending.
    EXPECT_EQ(cloud.value("SELECT COUNT(*) FROM ZFOOD WHERE ZNAME = 'Egg'"), "1");
    EXPECT_FALSE(food->isInserted());
    EXPECT_FALSE(food->objectID().isTemporaryID());
    EXPECT_TRUE(ctx->hasChanges());

    ASSERT_TRUE(images.exec("DROP TRIGGER refuse"));
    ASSERT_TRUE(ctx->save(&error)) << error.description();
    EXPECT_FALSE(ctx->hasChanges());
    EXPECT_EQ(cloud.value("SELECT COUNT(*) FROM ZFOOD WHERE ZNAME = 'Egg'"), "1");
    EXPECT_EQ(images.value("SELECT COUNT(*) FROM ZIMAGE"), "2");
}

namespace {

// A store that was closed cleanly (no log, no index) is read as the file it is, without making
// either: when another process then starts writing into a log, the reader's next state of the file
// (after kReadTransactionReuseTime) goes through that log and shows what was saved.
TEST_F(Diary, AStoreReadWithoutALogSeesAWriterThatStartsLater) {
    {
        auto writer = openStore();
        writer.context()->insertNewObjectForEntityForName("Meal")->setString("name", "a");
        ASSERT_TRUE(writer.context()->save());
    }
    ASSERT_EQ(std::filesystem::file_size(path + "-wal"), 0u);  // everything is in the file
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");

    auto reader = openForReading(path);
    ASSERT_FALSE(reader.errors.at(0).has_value());
    auto names = [&] {
        std::vector<std::string> out;
        NSFetchRequest request("Meal");
        request.setSortDescriptors({NSSortDescriptor("name", true)});
        for (const auto& m : reader.context()->executeFetchRequest(request)) out.push_back(m->stringForKey("name").value_or(""));
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));

    // The other process keeps its record in the log (it does not checkpoint when it closes).
    std::string command = "sqlite3 '" + path +
                          "' '.dbconfig no_ckpt_on_close on' \"INSERT INTO ZMEAL (Z_ENT, Z_OPT, ZNAME) SELECT Z_ENT, 1, 'b' "
                          "FROM ZMEAL LIMIT 1;\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
    std::this_thread::sleep_for(NSPersistentStore::kReadTransactionReuseTime + std::chrono::milliseconds(20));
    reader.context()->reset();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace

// A required attribute without a value fails the save, which then writes nothing at all.
TEST(RequiredValues, ASaveWithoutARequiredValueFailsAndWritesNothing) {
    auto model = NSManagedObjectModel::modelWithXML(R"(<model><entity name="Food">
        <attribute name="name" attributeType="String"/>
        <attribute name="kcal" attributeType="Double" optional="NO"/>
        <attribute name="unit" attributeType="String" defaultValueString="g"/>
        <attribute name="note" attributeType="String" optional="YES"/>
        <attribute name="draft" attributeType="String" transient="YES"/>
        </entity></model>)");
    ASSERT_TRUE(model->isValid()) << model->loadError();
    struct Case {
        const char* what;
        std::function<void(NSManagedObject&)> fill;  // a new food
        std::function<void(NSManagedObject&)> edit;  // then a saved one (may be empty)
        const char* missing;                         // nullptr: the save succeeds
    };
    auto complete = [](NSManagedObject& f) {
        f.setString("name", "Egg");
        f.setNumber("kcal", NSNumber::withDouble(155));
    };
    const Case cases[] = {
        {"every required value", complete, nullptr, nullptr},
        {"no name", [](NSManagedObject& f) { f.setNumber("kcal", NSNumber::withDouble(155)); }, nullptr, "name"},
        {"no kcal", [](NSManagedObject& f) { f.setString("name", "Egg"); }, nullptr, "kcal"},
        {"the default value removed",
         [&](NSManagedObject& f) {
             complete(f);
             f.setString("unit", std::nullopt);
         },
         nullptr, "unit"},
        {"a saved food loses its name", complete, [](NSManagedObject& f) { f.setString("name", std::nullopt); }, "name"},
        {"a saved food changes its note", complete, [](NSManagedObject& f) { f.setString("note", "boiled"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        NSPersistentStoreDescription d(dir.file("Foods.sqlite"));
        auto o = testmodel::open(model, {d});
        auto ctx = o.context();
        auto food = ctx->insertNewObjectForEntityForName("Food");
        c.fill(*food);
        NSError error;
        bool saved = ctx->save(&error);
        if (c.edit) {
            ASSERT_TRUE(saved) << error.description();
            c.edit(*food);
            saved = ctx->save(&error);
        }
        EXPECT_EQ(saved, c.missing == nullptr) << error.description();
        if (c.missing) {
            EXPECT_EQ(error.code(), NSValidationMissingMandatoryPropertyError);
            ASSERT_NE(error.userInfo().find("NSValidationErrorKey"), nullptr);
            EXPECT_EQ(*error.userInfo().find("NSValidationErrorKey"), c.missing);
            EXPECT_TRUE(ctx->hasChanges());  // kept for the caller to put right
        }
        // What the file holds: the complete food once, as it was before a failed edit.
        testmodel::RawDB raw(dir.file("Foods.sqlite"));
        const bool stored = !c.missing || c.edit;
        EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZFOOD"), stored ? "1" : "0");
        if (stored) {
            EXPECT_EQ(raw.value("SELECT ZNAME || ZUNIT FROM ZFOOD"), "Eggg");
        }
    }
}

TEST_F(Diary, ASetsStoredValuesAreReadOneRecordAtATime) {
    {
        auto o = openStore();
        auto ctx = o.context();
        auto egg = ctx->insertNewObjectForEntityForName("Food");
        egg->setString("name", "Egg");
        auto day = ctx->insertNewObjectForEntityForName("Day");
        auto other = ctx->insertNewObjectForEntityForName("Day");
        for (int i = 0; i < 3; ++i) {
            auto meal = ctx->insertNewObjectForEntityForName("Meal");
            meal->setString("name", "meal " + std::to_string(i));
            if (i != 1) meal->setNumber("quantity", NSNumber::withDouble(0.1 * (i + 1)));
            meal->setNumber("isPlanned", NSNumber::withInteger(i));
            meal->setDate("timestamp", NSDate(1000.0 + i));
            meal->setObject("day", day);
            if (i == 2) meal->setObject("food", egg);
        }
        auto elsewhere = ctx->insertNewObjectForEntityForName("Meal");
        elsewhere->setString("name", "another day's");
        elsewhere->setObject("day", other);
        ASSERT_TRUE(ctx->save());
    }
    auto o = openStore();
    auto ctx = o.context();
    NSFetchRequest days("Day");
    auto day = ctx->executeFetchRequest(days).at(0);
    const std::vector<std::string> paths{"name", "quantity", "isPlanned", "food.name", "timestamp"};

    struct Read {
        std::optional<std::string> name, food;
        NSNumber quantity, planned;
        bool dateIsNoText;  // a date is neither a number nor a text
    };
    auto readAll = [&](const NSManagedObjectPtr& owner, size_t stopAfter = 100) {
        std::vector<Read> out;
        NSError error;
        EXPECT_TRUE(ctx->enumerateSetValues(*owner, "meals", paths, [&](const StoredValues& v) {
            EXPECT_EQ(v.size(), paths.size());
            auto text = [&](size_t i) { return v.bytes(i) ? std::optional<std::string>(*v.bytes(i)) : std::nullopt; };
            out.push_back({text(0), text(3), v.number(1), v.number(2), !v.bytes(4) && !v.number(4)});
            return out.size() < stopAfter;
        }, &error)) << error.description();
        return out;
    };

    // The records of the set, in the order the objects come in, with the values the objects hold.
    const auto read = readAll(day);
    const auto meals = day->setForKey("meals");
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(meals.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read[i].name, meals[i]->stringForKey("name"));
        EXPECT_EQ(read[i].quantity, meals[i]->numberForKey("quantity"));
        EXPECT_EQ(read[i].planned, meals[i]->numberForKey("isPlanned"));
        EXPECT_TRUE(read[i].dateIsNoText);
    }
    EXPECT_FALSE(read[1].quantity.has_value());
    EXPECT_EQ(read[2].planned, NSNumber::withBool(true));
    EXPECT_EQ(read[0].food, std::nullopt);
    EXPECT_EQ(read[2].food, "Egg");

    // `each` can stop the read; changes not saved yet are not seen; a key path the entity does
    // not have throws; an owner with no record has nothing to read.
    EXPECT_EQ(readAll(day, 1).size(), 1u);
    meals[0]->setString("name", "renamed");
    EXPECT_EQ(readAll(day)[0].name, "meal 0");
    EXPECT_THROW(ctx->enumerateSetValues(*day, "meals", {"food.calories"}, [](const StoredValues&) { return true; }),
                 NSException);
    EXPECT_TRUE(readAll(ctx->insertNewObjectForEntityForName("Day")).empty());

    // A read past the open deadline is not made: the store is left out, with its line.
    foundation::LogCapture log;
    ReadDeadline deadline(std::chrono::milliseconds(0));
    NSError error;
    EXPECT_FALSE(ctx->enumerateSetValues(*day, "meals", paths, [](const StoredValues&) { return true; }, &error));
    EXPECT_FALSE(error.domain().empty());
    EXPECT_TRUE(deadline.leftAStoreOut());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Unresolved error", 0), 0u) << log.lines()[0];
}
