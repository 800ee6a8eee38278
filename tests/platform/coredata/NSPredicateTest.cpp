#include "TestStore.h"

#include "platform/foundation/NSDate.h"
#include "tests/support/Mutations.h"

#include <algorithm>
#include <climits>

using namespace coredata;
using foundation::NSDate;
using foundation::NSNumber;
using testmodel::TempDir;

namespace {

// Meals with names, times, plan flags and foods (one removed), some fields left absent.
struct Meals : ::testing::Test {
    TempDir dir;
    std::string path = dir.file("Test.sqlite");
    testmodel::Opened o = testmodel::open(testmodel::loadModel(dir), {testmodel::sqliteDescription(path)});
    std::shared_ptr<NSManagedObjectContext> ctx = o.context();

    void SetUp() override {
        auto day = ctx->insertNewObjectForEntityForName("Day");
        auto kept = ctx->insertNewObjectForEntityForName("Food");
        kept->setString("name", "kept");
        kept->setNumber("isRemoved", NSNumber::withBool(false));
        auto removed = ctx->insertNewObjectForEntityForName("Food");
        removed->setString("name", "removed");
        removed->setNumber("isRemoved", NSNumber::withBool(true));
        auto unflagged = ctx->insertNewObjectForEntityForName("Food");
        unflagged->setString("name", "unflagged");
        struct Row {
            const char* name;
            std::optional<double> time;
            NSNumber planned;
            std::shared_ptr<NSManagedObject> food;
            bool withDay;
        };
        const Row rows[] = {
            {"apple", 100, NSNumber::withBool(false), kept, true},
            {"Banana", 200, NSNumber(), removed, true},
            {"cherry", 300, NSNumber::withBool(true), unflagged, true},
            {"date", std::nullopt, NSNumber(), nullptr, true},
            {"x' OR '1'='1", 400, NSNumber::withBool(false), nullptr, false},
        };
        for (const Row& r : rows) {
            auto m = ctx->insertNewObjectForEntityForName("Meal");
            m->setString("name", r.name);
            if (r.time) m->setDate("timestamp", NSDate(*r.time));
            m->setNumber("isPlanned", r.planned);
            if (r.food) m->setObject("food", r.food);
            if (r.withDay) m->setObject("day", day);
        }
        ASSERT_TRUE(ctx->save());
    }

    std::vector<std::string> names(const NSFetchRequest& request) {
        std::vector<std::string> out;
        for (auto& m : ctx->executeFetchRequest(request)) out.push_back(m->stringForKey("name").value_or("?"));
        return out;
    }
    std::vector<std::string> matching(const NSPredicate& p) {
        NSFetchRequest r("Meal");
        r.setPredicate(p);
        return names(r);
    }
};

}  // namespace

TEST_F(Meals, PredicatesSelectTheRecordsTheirFormatSays) {
    using V = std::vector<std::string>;
    struct Case {
        const char* format;
        std::vector<PredicateArgument> args;
        V expected;  // in store order
    };
    const Case cases[] = {
        {"name == %@", {"apple"}, {"apple"}},
        {"name = 'cherry'", {}, {"cherry"}},
        {"name != %@", {"apple"}, {"Banana", "cherry", "date", "x' OR '1'='1"}},
        {"timestamp >= %@ AND timestamp <= %@", {NSDate(200), NSDate(300)}, {"Banana", "cherry"}},
        {"(timestamp > %@) && (timestamp < %@)", {NSDate(100), NSDate(300)}, {"Banana"}},
        {"timestamp < %@ OR timestamp >= %@", {NSDate(150), NSDate(400)}, {"apple", "x' OR '1'='1"}},
        {"timestamp =< %@ || name => 'd'", {NSDate(100)}, {"apple", "date", "x' OR '1'='1"}},
        {"timestamp == nil", {}, {"date"}},
        {"timestamp != nil", {}, {"apple", "Banana", "cherry", "x' OR '1'='1"}},
        {"NOT (timestamp > %@)", {NSDate(150)}, {"apple", "date"}},
        // A comparison with an absent value does not match; `nil` tests for absence.
        {"isPlanned == NO", {}, {"apple", "x' OR '1'='1"}},
        {"isPlanned == nil OR isPlanned.boolValue == NO", {}, {"apple", "Banana", "date", "x' OR '1'='1"}},
        {"isPlanned.boolValue == YES", {}, {"cherry"}},
        {"isPlanned == %@", {NSNumber::withBool(true)}, {"cherry"}},
        // Key paths through a to-one relationship; a missing link reads as absent.
        {"food.isRemoved == nil OR food.isRemoved.boolValue == NO", {}, {"apple", "cherry", "date", "x' OR '1'='1"}},
        {"food.name == %@", {"removed"}, {"Banana"}},
        {"day != nil AND timestamp != nil", {}, {"apple", "Banana", "cherry"}},
        {"day == nil", {}, {"x' OR '1'='1"}},
        {"%K == %@", {"name", "date"}, {"date"}},
        {"TRUEPREDICATE", {}, {"apple", "Banana", "cherry", "date", "x' OR '1'='1"}},
        {"FALSEPREDICATE", {}, {}},
        // Arguments are bound, never spliced: texts that look like SQL match only themselves.
        {"name == %@", {"x' OR '1'='1"}, {"x' OR '1'='1"}},
        {"name == %@", {"apple' OR 1=1 --"}, {}},
        {"name == %@", {"'); DROP TABLE ZMEAL; --"}, {}},
        {"name == \"x' OR '1'='1\"", {}, {"x' OR '1'='1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        NSPredicate p = NSPredicate::predicateWithFormat(c.format, c.args);
        EXPECT_EQ(matching(p), c.expected);
        // Counting and in-memory evaluation agree with the fetch.
        NSFetchRequest r("Meal");
        r.setPredicate(p);
        EXPECT_EQ(ctx->countForFetchRequest(r), c.expected.size());
        size_t inMemory = 0;
        for (auto& m : ctx->executeFetchRequest(NSFetchRequest("Meal"))) inMemory += p.evaluateWithObject(*m);
        EXPECT_EQ(inMemory, c.expected.size());
    }
    testmodel::RawDB raw(path);
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM ZMEAL"), "5");
}

TEST_F(Meals, CompoundPredicatesCombineParsedOnes) {
    auto p1 = NSPredicate::predicateWithFormat("(timestamp >= %@)", NSDate(100));
    auto p2 = NSPredicate::predicateWithFormat("(timestamp <= %@)", NSDate(200));
    auto p3 = NSPredicate::predicateWithFormat("name == %@", "cherry");
    auto both = NSCompoundPredicate::andPredicateWithSubpredicates({p1, p2});
    EXPECT_EQ(matching(both), (std::vector<std::string>{"apple", "Banana"}));
    EXPECT_EQ(matching(NSCompoundPredicate::orPredicateWithSubpredicates({both, p3})),
              (std::vector<std::string>{"apple", "Banana", "cherry"}));
    EXPECT_EQ(matching(NSCompoundPredicate::notPredicateWithSubpredicate(p3)).size(), 4u);
    EXPECT_EQ(both.predicateFormat(), "timestamp >= CAST(100.000000, \"NSDate\") AND timestamp <= CAST(200.000000, \"NSDate\")");
}

TEST_F(Meals, UnknownKeyPathsThrowTheLayersExceptionAtFetch) {
    const char* formats[] = {"calories == 1", "food.calories == 1", "day.meals == nil", "name.first == 'a'"};
    for (const char* f : formats) {
        SCOPED_TRACE(f);
        NSPredicate p = NSPredicate::predicateWithFormat(f);  // parses: keys are checked against an entity
        NSFetchRequest r("Meal");
        r.setPredicate(p);
        EXPECT_THROW(ctx->executeFetchRequest(r), NSException);
        EXPECT_THROW(ctx->countForFetchRequest(r), NSException);
    }
    NSFetchRequest sorted("Meal");
    sorted.setSortDescriptors({NSSortDescriptor("nope", true)});
    EXPECT_THROW(ctx->executeFetchRequest(sorted), NSException);
    // The guard the system puts around a fetch turns it into an empty list; the context goes on.
    auto guarded = [&](const NSFetchRequest& r) {
        try {
            return ctx->executeFetchRequest(r);
        } catch (const NSException&) {
            return std::vector<NSManagedObjectPtr>{};
        }
    };
    EXPECT_TRUE(guarded(sorted).empty());
    EXPECT_EQ(ctx->executeFetchRequest(NSFetchRequest("Meal")).size(), 5u);
}

TEST(PredicateFormat, MalformedFormatsAndArgumentCountsThrow) {
    const std::pair<const char*, std::vector<PredicateArgument>> bad[] = {
        {"", {}},
        {"name ==", {}},
        {"name == %@", {}},
        {"name == 'a'", {"extra"}},
        {"(name == 'a'", {}},
        {"name LIKE 'a'", {}},
        {"name == 'unterminated", {}},
        {"a == 1 AND", {}},
        {"%K == 1", {NSNumber::withInteger(1)}},
    };
    for (const auto& [format, args] : bad) {
        SCOPED_TRACE(format);
        EXPECT_THROW(NSPredicate::predicateWithFormat(format, args), NSException);
    }
}

TEST_F(Meals, SortDescriptorsPlainAndCaseInsensitive) {
    NSFetchRequest r("Meal");
    r.setPredicate(NSPredicate::predicateWithFormat("name != %@", "x' OR '1'='1"));
    r.setSortDescriptors({NSSortDescriptor("name", true)});
    EXPECT_EQ(names(r), (std::vector<std::string>{"Banana", "apple", "cherry", "date"}));
    r.setSortDescriptors({NSSortDescriptor("name", true, NSSortDescriptor::Comparator::caseInsensitiveCompare)});
    EXPECT_EQ(names(r), (std::vector<std::string>{"apple", "Banana", "cherry", "date"}));
    r.setSortDescriptors({NSSortDescriptor("timestamp", false)});  // absent values last when descending
    EXPECT_EQ(names(r), (std::vector<std::string>{"cherry", "Banana", "apple", "date"}));
    r.setSortDescriptors({NSSortDescriptor("food.name", false), NSSortDescriptor("name", true)});
    EXPECT_EQ(names(r), (std::vector<std::string>{"cherry", "Banana", "apple", "date"}));
    EXPECT_EQ(NSSortDescriptor::caseInsensitiveCompare("Äpfel", "äPFEL"), 0);
    EXPECT_LT(NSSortDescriptor::caseInsensitiveCompare("apple", "BANANA"), 0);
}

TEST_F(Meals, LimitAndOffsetWindowTheOrderedResult) {
    NSFetchRequest r("Meal");
    r.setSortDescriptors({NSSortDescriptor("name", true, NSSortDescriptor::Comparator::caseInsensitiveCompare)});
    struct Case {
        uint64_t limit, offset;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 0, {"apple", "Banana", "cherry", "date", "x' OR '1'='1"}},
        {2, 0, {"apple", "Banana"}},
        {2, 3, {"date", "x' OR '1'='1"}},
        {1, 4, {"x' OR '1'='1"}},
        {0, 5, {}},
        {1, UINT64_MAX, {}},  // an offset of "count - 1" on an empty entity wraps around
        {1, uint64_t{1} << 63, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + "/" + std::to_string(c.offset));
        r.setFetchLimit(c.limit);
        r.setFetchOffset(c.offset);
        EXPECT_EQ(names(r), c.expected);
    }
    // The last record in store order: count, then offset count - 1.
    NSFetchRequest last("Meal");
    last.setFetchLimit(1);
    last.setFetchOffset(ctx->countForFetchRequest(NSFetchRequest("Meal")) - 1);
    EXPECT_EQ(names(last), (std::vector<std::string>{"x' OR '1'='1"}));
    // Deleted (unsaved) objects leave the window before it is cut.
    ctx->deleteObject(ctx->executeFetchRequest(NSFetchRequest("Meal")).at(0));
    NSFetchRequest two("Meal");
    two.setFetchLimit(2);
    EXPECT_EQ(names(two), (std::vector<std::string>{"Banana", "cherry"}));
}

TEST_F(Meals, FaultsAreLoadedOnFirstAccess) {
    NSFetchRequest r("Food");
    r.setReturnsObjectsAsFaults(true);
    r.setIncludesPropertyValues(false);
    auto foods = ctx->executeFetchRequest(r);
    ASSERT_EQ(foods.size(), 3u);
    ctx->reset();  // forget the saved objects so that new ones are made
    foods = ctx->executeFetchRequest(r);
    EXPECT_TRUE(foods[0]->isFault());
    EXPECT_EQ(foods[0]->stringForKey("name"), "kept");
    EXPECT_FALSE(foods[0]->isFault());
    r.setReturnsObjectsAsFaults(false);
    r.setIncludesPropertyValues(true);
    ctx->reset();
    EXPECT_FALSE(ctx->executeFetchRequest(r)[1]->isFault());
}

// An OR whose every part can be found through an index (the timestamp index, the day link) is
// answered part by part; what it matches, and in which order, must not change with that.
TEST_F(Meals, OrsOfIndexedConditionsKeepTheirMatchesAndOrder) {
    auto day = ctx->executeFetchRequest(NSFetchRequest("Day")).at(0);
    struct Case {
        NSPredicate predicate;
        std::vector<std::string> inStoreOrder, byTimeDescending, byNameCaseInsensitive, byFoodDescending;
    };
    const Case cases[] = {
        {NSPredicate::predicateWithFormat("(timestamp >= %@ AND timestamp <= %@) OR timestamp > %@", NSDate(150), NSDate(250),
                                          NSDate(350)),
         {"Banana", "x' OR '1'='1"}, {"x' OR '1'='1", "Banana"}, {"Banana", "x' OR '1'='1"}, {"Banana", "x' OR '1'='1"}},
        {NSPredicate::predicateWithFormat("(timestamp <= %@ AND isPlanned == NO) OR (timestamp >= %@ AND name != %@)",
                                          NSDate(150), NSDate(300), "x' OR '1'='1"),
         {"apple", "cherry"}, {"cherry", "apple"}, {"apple", "cherry"}, {"cherry", "apple"}},
        {NSPredicate::predicateWithFormat("(day == %@ AND timestamp > %@) OR timestamp < %@", day, NSDate(250), NSDate(150)),
         {"apple", "cherry"}, {"cherry", "apple"}, {"apple", "cherry"}, {"cherry", "apple"}},
        // Not every part has an index: the plain form, the same answers.
        {NSPredicate::predicateWithFormat("timestamp > %@ OR name == %@ OR name == %@", NSDate(350), "nothing", "date"),
         {"date", "x' OR '1'='1"}, {"x' OR '1'='1", "date"}, {"date", "x' OR '1'='1"}, {"date", "x' OR '1'='1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.predicate.predicateFormat());
        NSFetchRequest r("Meal");
        r.setPredicate(c.predicate);
        EXPECT_EQ(names(r), c.inStoreOrder);
        EXPECT_EQ(ctx->countForFetchRequest(r), c.inStoreOrder.size());
        r.setSortDescriptors({NSSortDescriptor("timestamp", false)});
        EXPECT_EQ(names(r), c.byTimeDescending);
        r.setFetchLimit(1);
        EXPECT_EQ(names(r), std::vector<std::string>{c.byTimeDescending.front()});
        r.setFetchLimit(0);
        r.setSortDescriptors({NSSortDescriptor("name", true, NSSortDescriptor::Comparator::caseInsensitiveCompare)});
        EXPECT_EQ(names(r), c.byNameCaseInsensitive);
        r.setSortDescriptors({NSSortDescriptor("food.name", false), NSSortDescriptor("name", true)});
        EXPECT_EQ(names(r), c.byFoodDescending);
    }
}

// A damaged format is refused with the layer's exception or parses to a predicate that prints and
// fetches like any other: no crash, no sanitizer report, no answer beyond the records there are.
TEST_F(Meals, DamagedFormatsAreRefusedOrFetchSafely) {
    struct Seed {
        const char* format;
        std::vector<PredicateArgument> args;
    };
    const Seed seeds[] = {
        {"day != nil AND timestamp != nil AND (food.isRemoved == nil OR food.isRemoved.boolValue == NO) AND "
         "(isPlanned == nil OR isPlanned.boolValue == NO)",
         {}},
        {"((timestamp >= %@) AND (timestamp <= %@)) OR NOT (name == %@)", {NSDate(100), NSDate(300), "cherry"}},
        {"name != \"x' OR '1'='1\" && (%K => 'b' || isPlanned = YES) AND TRUEPREDICATE", {"name"}},
    };
    size_t parsed = 0, refused = 0;
    for (uint32_t s = 0; s < std::size(seeds); ++s) {
        for (const auto& format : testsupport::mutations(seeds[s].format, 100 + s, 1000)) {
            std::optional<NSPredicate> p;
            try {
                p = NSPredicate::predicateWithFormat(format, seeds[s].args);
            } catch (const NSException& e) {
                EXPECT_EQ(e.name(), NSInvalidArgumentException) << format;
                ++refused;
                continue;
            }
            ++parsed;
            // Printing spells out operators and arguments, but stays in proportion to the format.
            EXPECT_LE(p->predicateFormat().size(), 4 * format.size() + 256) << format;
            NSFetchRequest r("Meal");
            r.setPredicate(*p);
            try {
                EXPECT_LE(ctx->executeFetchRequest(r).size(), 5u) << format;
            } catch (const NSException& e) {
                EXPECT_EQ(e.name(), NSInvalidArgumentException) << format;
            }
        }
    }
    EXPECT_GT(parsed, 50u);
    EXPECT_GT(refused, 50u);
}
