/*
 * Opens the app's Core Data store through a CloudKit-capable container and wraps fetching,
 * counting, inserting and deleting on it. newContainer registers the entity classes and loads the
 * model named in Info.plist. createPersistentContainer then describes a Local and a Cloud SQLite
 * store in the app group's Documents folder, or createInMemoryPersistentContainer describes a
 * single in-memory store, and setup loads them and configures the view context. Queries run either
 * on that view context or on two lazily made background contexts, and each predicate is first
 * tried by trialFetch so that one not fitting the model answers empty instead of raising. A
 * container must exist before setup runs, and restart makes a new one and drops both cached
 * background contexts before setup, so later background work uses the new container.
 */
#include "store/DatastoreUtility.h"

#include "platform/foundation/Environment.h"
#include "store/FavoriteFood.h"
#include "store/FoodImageData.h"
#include "store/JuskDay.h"
#include "store/JuskExercise.h"
#include "store/JuskFasting.h"
#include "store/JuskFood.h"
#include "store/JuskMeal.h"
#include "store/JuskRecipe.h"
#include "store/JuskWeight.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/coredata/NSException.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/NSThread.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using coredata::NSFetchRequest;
using coredata::NSManagedObjectPtr;
using foundation::NSFileManager;
using foundation::NSLog;
using foundation::NSNumber;

namespace {

// A text of the running bundle's Info.plist (empty when it has none), read afresh each time.
std::string infoString(const std::string& key) { return foundation::NSBundle::mainBundle()->infoString(key).value_or(""); }

// Empty when the file manager has no container for the identifier; every caller treats that as
// having no store files at all. The identifier is read from Info.plist on each call.
std::optional<std::filesystem::path> groupContainer() {
    return NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(infoString("AppGroupIdentifier"));
}

// Fetches and inserts make objects of the entity classes once they are registered (in the current
// environment, which makes its container once).
void registerEntityClasses() {
    // Runs on every call of newContainer, so it runs again on each restart as well as at first
    // creation.
    coredata::NSManagedObject::registerClass<JuskDay>("JuskDay");
    coredata::NSManagedObject::registerClass<JuskMeal>("JuskMeal");
    coredata::NSManagedObject::registerClass<JuskFasting>("JuskFasting");
    coredata::NSManagedObject::registerClass<JuskFood>("JuskFood");
    coredata::NSManagedObject::registerClass<FavoriteFood>("FavoriteFood");
    coredata::NSManagedObject::registerClass<JuskRecipe>("JuskRecipe");
    coredata::NSManagedObject::registerClass<JuskExercise>("JuskExercise");
    coredata::NSManagedObject::registerClass<JuskWeight>("JuskWeight");
    coredata::NSManagedObject::registerClass<FoodImageData>("FoodImageData");
}

// The classes are registered before the model loads; the container's name and the model resource
// both come from Info.plist keys.
std::shared_ptr<coredata::NSPersistentCloudKitContainer> newContainer() {
    registerEntityClasses();
    const std::string modelName = infoString("DataModelName");
    const auto url = foundation::NSBundle::mainBundle()->URLForResource(modelName, "momd");
    // A missing model resource gives an invalid model, and every store then fails to load.
    auto model = coredata::NSManagedObjectModel::modelWithContentsOfURL(url ? url->string() : std::string());
    return coredata::NSPersistentCloudKitContainer::persistentContainerWithName(infoString("PersistentContainerName"),
                                                                                 std::move(model));
}

// Runs `request` as a trial whose answer nobody reads: only whether its predicate fits the model
// matters, and the store finds that out while it compiles the predicate, before it reads a row.
// So the trial asks for the first matching record in store order, whatever the order, limit and
// offset of the fetch that follows: the store stops at the first match instead of sorting or
// skipping every match of a large table, which would cost as much as the fetch itself. An order
// that does not fit the model raises in the fetch that follows instead; the answer is an empty
// list either way.
void trialFetch(coredata::NSManagedObjectContext& context, const NSFetchRequest& request, bool returnsObjectsAsFaults,
                coredata::NSError* error) {
    // A copy, so the caller's request keeps its own limit, offset, order and fault setting. An
    // exception raised by the trial is not caught here: each caller wraps this call in its own
    // try.
    NSFetchRequest trial = request;
    trial.setFetchLimit(1);
    trial.setFetchOffset(0);
    trial.setSortDescriptors({});
    trial.setReturnsObjectsAsFaults(returnsObjectsAsFaults);
    context.executeFetchRequest(trial, error);
}

// The three files of the cloud store, and where their backups go.
constexpr const char* kStoreFileFormats[] = {"Documents/%@.sqlite", "Documents/%@.sqlite-wal", "Documents/%@.sqlite-shm"};
constexpr const char* kBackupFileFormats[] = {"Documents/Backup/%@.sqlite", "Documents/Backup/%@.sqlite-wal",
                                              "Documents/Backup/%@.sqlite-shm"};

}  // namespace

// ---- Creation and loading ----

std::shared_ptr<DatastoreUtility> DatastoreUtility::shared() {
    // Held by the process's environment: the store stays open for the life of the process (and a
    // test's environment opens its own).
    return foundation::Environment::current().instance<DatastoreUtility>([] { return initInMemoryStore(false); });
}

namespace {

// The environment keeps one instance per type: the in-memory instance is held under a type of its own.
struct SharedInMemoryDatastore {
    // Null only until the environment's factory has filled it.
    std::shared_ptr<DatastoreUtility> utility;
};

}  // namespace

// A separate instance from shared(): both can exist in one environment, each with its own
// container.
std::shared_ptr<DatastoreUtility> DatastoreUtility::sharedInMemory() {
    return foundation::Environment::current()
        .instance<SharedInMemoryDatastore>([] {
            return std::make_shared<SharedInMemoryDatastore>(SharedInMemoryDatastore{initInMemoryStore(true)});
        })
        ->utility;
}

// `false` gives the on-disk stores of the app group and `true` a store in memory; either way the
// stores are loaded before the instance is returned.
std::shared_ptr<DatastoreUtility> DatastoreUtility::initInMemoryStore(bool inMemory) {
    auto utility = std::make_shared<DatastoreUtility>();
    if (inMemory) utility->createInMemoryPersistentContainer();
    else utility->createPersistentContainer();
    utility->setup();
    return utility;
}

// Always builds the on-disk container, even for an instance first made in memory. The cached
// background contexts belong to the old container, so they are dropped here and made afresh from
// the new one on next use.
void DatastoreUtility::restart() {
    createPersistentContainer();
    backgroundReadOnlyContext_.reset();
    backgroundReadWriteContext_.reset();
    setup();
}

void DatastoreUtility::setup() { setupDefaultStore(); }

// Its only description is an in-memory store at "/dev/null", so no file is ever written for it.
void DatastoreUtility::createInMemoryPersistentContainer() {
    auto container = newContainer();
    persistentContainer_ = container;
    coredata::NSPersistentStoreDescription description("/dev/null");
    description.setType(coredata::NSInMemoryStoreType);
    container->setPersistentStoreDescriptions({description});
}

void DatastoreUtility::createPersistentContainer() {
    auto container = newContainer();
    persistentContainer_ = container;

    // The app group's folder holds both store files, so without it nothing else here can be
    // described.
    const auto group = groupContainer();
    if (!group) {
        // Without an app group there is no shared store to read: add none, so queries answer empty.
        NSLog("No container directory for the app group \"%@\"", infoString("AppGroupIdentifier"));
        container->setPersistentStoreDescriptions({});
        return;
    }
    auto& fileManager = NSFileManager::defaultManager();
    // Both stores live in this folder; it is created when missing, subject to the rules below.
    const auto documents = *group / "Documents";
    if (!fileManager.fileExistsAtPath(documents)) {
        std::string error;
        // A process that only reads adds Documents to a container that exists and nothing more:
        // a missing container is the host app's to make, not a folder to create on its behalf.
        const bool readingOnly = coredata::NSPersistentStore::opensExistingStoresForReadingOnly();
        // Another process reading the same container (the other extension, a second widget) may
        // make the folder between the look and the creation: a folder that is there once the
        // creation has failed counts as made.
        bool isDirectory = false;
        // The second argument asks for intermediate directories, so only a process that may write
        // creates a missing group container along with Documents.
        if (!fileManager.createDirectoryAtPath(documents, !readingOnly, &error) &&
            !(fileManager.fileExistsAtPath(documents, &isDirectory) && isDirectory)) {
            // Returns before any store description is set here.
            NSLog("Failed to create Documents directory: %@", error);
            return;
        }
    }

    const std::string modelName = infoString("DataModelName");
    // Each store file sits under the group folder with the model name put in for %@. Automatic
    // migration with an inferred mapping lets a changed model open an older file, and asynchronous
    // adding means loading the stores does not block the caller.
    auto describe = [&](const char* format, const char* configuration) {
        coredata::NSPersistentStoreDescription d((*group / foundation::stringWithFormat(format, modelName)).string());
        d.setConfiguration(std::string(configuration));
        d.setShouldMigrateStoreAutomatically(true);
        d.setShouldInferMappingModelAutomatically(true);
        d.setShouldAddStoreAsynchronously(true);
        return d;
    };
    // Two stores, one per model configuration: "Local" in "<model>Local.sqlite" and "Cloud" in
    // "<model>.sqlite", the file the backup tables name.
    auto local = describe("Documents/%@Local.sqlite", "Local");
    auto cloud = describe("Documents/%@.sqlite", "Cloud");
    // Only the cloud store posts remote-change notifications and keeps persistent history.
    cloud.setOption(NSNumber::withBool(true), coredata::NSPersistentStoreRemoteChangeNotificationPostOptionKey);
    cloud.setOption(NSNumber::withBool(true), coredata::NSPersistentHistoryTrackingKey);

    const std::string cloudIdentifier = infoString("CloudContainerIdentifier");
    coredata::NSPersistentCloudKitContainerOptions options(cloudIdentifier);
    // Only an account status of 1 attaches the CloudKit options. On a timeout (0) or any other
    // status the cloud store is still described and opened, but without them.
    if (fetchAccountStatusSynchronouslyForContainer(cloudIdentifier) == 1) cloud.setCloudKitContainerOptions(options);

    container->setPersistentStoreDescriptions({local, cloud});
}

// Blocks the calling thread for up to 5 seconds (5'000'000'000 ns) waiting for CloudKit's answer,
// and returns 0 when none comes in time.
int64_t DatastoreUtility::fetchAccountStatusSynchronouslyForContainer(const std::string& containerIdentifier) {
    // The cell is shared with the completion, which may arrive after the wait has given up.
    struct Cell {
        std::mutex mutex;
        std::condition_variable signal;
        bool answered = false;
        int64_t status = 0;
        std::optional<std::string> error;
    };
    // Held by a shared pointer that the completion captures, so a completion arriving after the
    // timeout still writes into live memory instead of the finished stack frame.
    auto cell = std::make_shared<Cell>();
    cloudkit::CKContainer::containerWithIdentifier(containerIdentifier)
        .accountStatusWithCompletionHandler([cell](cloudkit::CKAccountStatus status, const std::optional<cloudkit::CKError>& error) {
            std::lock_guard lock(cell->mutex);
            cell->status = static_cast<int64_t>(status);
            if (error) cell->error = error->description();
            // Set under the lock, after the status and error, so the waiting side never reads a
            // half-filled cell.
            cell->answered = true;
            cell->signal.notify_all();
        });

    std::unique_lock lock(cell->mutex);
    // The predicate also covers a completion that ran before the wait began, and spurious
    // wake-ups.
    if (!cell->signal.wait_for(lock, std::chrono::nanoseconds(5'000'000'000), [&] { return cell->answered; })) {
        lock.unlock();
        NSLog("[CloudKit] accountStatusWithCompletionHandler timed out.");
        return 0;
    }
    // Copied out while locked; logging happens after unlocking so the completion is never held up
    // by it.
    const int64_t status = cell->status;
    const auto error = cell->error;
    lock.unlock();
    // An error is only logged: the status reported with it is still returned and still decides
    // whether the CloudKit options are attached.
    if (error) NSLog("[CloudKit] accountStatus error: %@", *error);
    return status;
}

void DatastoreUtility::setupDefaultStore() {
    // Null only after manuallyMigrateDB has dropped the container, and then nothing loads until
    // restart.
    if (!persistentContainer_) return;
    // A store that fails to load is only logged; the rest of setup goes on regardless.
    persistentContainer_->loadPersistentStoresWithCompletionHandler(
        [](const coredata::NSPersistentStoreDescription&, const std::optional<coredata::NSError>& error) {
            if (error) NSLog("Unresolved error %@, %@", error->description(), error->userInfo().description());
        });
    auto context = persistentContainer_->viewContext();
    // The view context takes in what background contexts save, and on a conflict its own pending
    // values win property by property.
    context->setAutomaticallyMergesChangesFromParent(true);
    context->setMergePolicy(coredata::NSMergeByPropertyObjectTrumpMergePolicy);
}

// Does nothing without a context or without pending changes; a failed save is only logged and the
// changes stay pending.
void DatastoreUtility::saveContext() {
    auto context = viewContext();
    if (!context || !context->hasChanges()) return;
    coredata::NSError error;
    if (!context->save(&error)) NSLog("Unresolved error %@, %@", error.description(), error.userInfo().description());
}

DatastoreUtility::ContextPtr DatastoreUtility::viewContext() const {
    return persistentContainer_ ? persistentContainer_->viewContext() : nullptr;
}

// ---- Backup and restore ----

void DatastoreUtility::manuallyMigrateDB(const std::function<void(bool)>& completion) {
    // After this, viewContext is null and every view-context call answers empty (or zero) until
    // restart makes a new container.
    persistentContainer_.reset();
    const auto group = groupContainer();
    const std::string modelName = infoString("DataModelName");
    auto& fileManager = NSFileManager::defaultManager();
    // Without an app group the loop is skipped; completion is called with true whatever happened,
    // since removal and copy results are not checked.
    for (size_t i = 0; group && i < std::size(kStoreFileFormats); ++i) {
        const auto store = *group / foundation::stringWithFormat(kStoreFileFormats[i], modelName);
        const auto backup = *group / foundation::stringWithFormat(kBackupFileFormats[i], modelName);
        // The store file is removed first so each copy lands on a free path.
        fileManager.removeItemAtPath(store);
        fileManager.copyItemAtPath(backup, store);
    }
    completion(true);
}

// Looks only for the main .sqlite backup; the -wal and -shm copies are not checked.
bool DatastoreUtility::isPreParseDBBackuped() const {
    const auto group = groupContainer();
    if (!group) return false;
    return NSFileManager::defaultManager().fileExistsAtPath(
        *group / "Documents/Backup" / foundation::stringWithFormat("%@.sqlite", infoString("DataModelName")));
}

// Empty on success; otherwise the message of the last step that failed, since each failure
// replaces the one before.
std::string DatastoreUtility::backupDBBeforeParseActivated() const {
    std::string result;
    const auto group = groupContainer();
    if (!group) return "no container directory for the app group";
    auto& fileManager = NSFileManager::defaultManager();
    std::string error;
    // Without intermediate directories, and never over an earlier backup.
    if (!fileManager.createDirectoryAtPath(*group / "Documents/Backup/", false, &error)) {
        NSLog("___ %@", error);
        // A failed directory step is recorded, but the copies are still tried.
        result = error;
    }
    const std::string modelName = infoString("DataModelName");
    for (size_t i = 0; i < std::size(kStoreFileFormats); ++i) {
        // Cleared so each file's message is its own and no earlier failure is logged twice.
        error.clear();
        if (!fileManager.copyItemAtPath(*group / foundation::stringWithFormat(kStoreFileFormats[i], modelName),
                                        *group / foundation::stringWithFormat(kBackupFileFormats[i], modelName), &error)) {
            NSLog("___ %@", error);
            result = error;
        }
    }
    return result;
}

// ---- Contexts ----

DatastoreUtility::ContextPtr DatastoreUtility::newMergingBackgroundContext() const {
    // Null without a container; otherwise a fresh context with the same merge settings as the view
    // context.
    if (!persistentContainer_) return nullptr;
    auto context = persistentContainer_->newBackgroundContext();
    context->setAutomaticallyMergesChangesFromParent(true);
    context->setMergePolicy(coredata::NSMergeByPropertyObjectTrumpMergePolicy);
    return context;
}

// Made the same way as the read-write context; the two differ only in which cached pointer holds
// them, and both stay until restart.
DatastoreUtility::ContextPtr DatastoreUtility::backgroundReadOnlyContext() {
    if (!backgroundReadOnlyContext_) backgroundReadOnlyContext_ = newMergingBackgroundContext();
    return backgroundReadOnlyContext_;
}

DatastoreUtility::ContextPtr DatastoreUtility::backgroundReadWriteContext() {
    if (!backgroundReadWriteContext_) backgroundReadWriteContext_ = newMergingBackgroundContext();
    return backgroundReadWriteContext_;
}

// ---- View-context operations ----

NSManagedObjectPtr DatastoreUtility::insertNewObjectWithEntityName(
    const std::string& entityName, const std::function<void(const NSManagedObjectPtr&)>& updateBlock) {
    return insertNewObjectWithContext(viewContext(), entityName, updateBlock);
}

// The count runs first (zero, with a log, when there is no context). An offset of count-1 with a
// limit of 1 picks the last record in store order, since no sort is given: 5 records give offset
// 4, the fifth.
DatastoreUtility::ObjectList DatastoreUtility::getLastObject(const std::string& entityName) {
    auto context = viewContext();
    const uint64_t count = countObjectsWithEntityName(entityName, std::nullopt);
    if (!context || !context->entityForName(entityName)) return {};
    NSFetchRequest request(entityName);
    request.setFetchLimit(1);
    // Unsigned: an empty entity wraps around to the largest offset, which fetches nothing.
    request.setFetchOffset(count - 1);
    request.setReturnsObjectsAsFaults(false);
    return context->executeFetchRequest(request);
}

uint64_t DatastoreUtility::countObjectsWithEntityName(const std::string& entityName, const OptionalPredicate& predicate) {
    return countObjectsWithContext(viewContext(), entityName, predicate);
}

// An NSNumber without a value sets no limit, and this overload fetches from offset 0.
DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsWithEntityName(const std::string& entityName,
                                                                          const OptionalPredicate& predicate,
                                                                          const OptionalSortDescriptors& sortDescriptors,
                                                                          const NSNumber& fetchLimit,
                                                                          bool isReturnsObjectsAsFaults) {
    return fetchObjectsWithContext(viewContext(), entityName, predicate, sortDescriptors, fetchLimit, isReturnsObjectsAsFaults);
}

DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsWithEntityName(const std::string& entityName,
                                                                          const OptionalPredicate& predicate,
                                                                          const OptionalSortDescriptors& sortDescriptors,
                                                                          const NSNumber& fetchLimit, uint64_t fetchOffset,
                                                                          bool isReturnsObjectsAsFaults) {
    return fetchObjectsWithContext(viewContext(), entityName, predicate, sortDescriptors, fetchLimit, fetchOffset,
                                   isReturnsObjectsAsFaults);
}

// No limit, and records come back as faults.
DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsWithEntityName(const std::string& entityName,
                                                                          const OptionalPredicate& predicate,
                                                                          const OptionalSortDescriptors& sortDescriptors) {
    return fetchObjectsWithContext(viewContext(), entityName, predicate, sortDescriptors, NSNumber(), true);
}

DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsAsFaults(bool asFaults, const std::string& entityName,
                                                                    const OptionalPredicate& predicate,
                                                                    const OptionalSortDescriptors& sortDescriptors) {
    return fetchObjectsWithContext(viewContext(), entityName, predicate, sortDescriptors, NSNumber(), asFaults);
}

// The deletion is saved only on the main thread; called from another thread it stays pending in
// the view context until a later save.
void DatastoreUtility::deleteObject(const NSManagedObjectPtr& object) {
    if (!object) return;
    auto context = viewContext();
    if (!context) return;
    context->deleteObject(object);
    if (coredata::NSThread::isMainThread()) saveContext();
    else NSLog("Error: Attempt to save main context in the background thread!");
}

// Null only when there is no view context.
NSManagedObjectPtr DatastoreUtility::objectWithID(const coredata::NSManagedObjectID& objectID) {
    auto context = viewContext();
    return context ? context->objectWithID(objectID) : nullptr;
}

// ---- Background contexts ----

void DatastoreUtility::perform(const ContextPtr& context, std::function<void()> block, std::function<void()> completion,
                               const char* saveErrorFormat) {
    // With no context the block and completion never run. The block runs asynchronously on the
    // context's queue, pending changes are then saved, and the completion runs after the save
    // attempt even when it failed. `saveErrorFormat` is captured as a pointer, so it must outlive
    // the block, as the string literals passed here do.
    if (!context) return;
    context->performBlock([context, block = std::move(block), completion = std::move(completion), saveErrorFormat] {
        if (block) block();
        if (context->hasChanges()) {
            coredata::NSError error;
            if (!context->save(&error)) NSLog(saveErrorFormat, error.description());
        }
        if (completion) completion();
    });
}

void DatastoreUtility::backgroundPerform(std::function<void()> block, std::function<void()> completion) {
    perform(backgroundReadWriteContext(), std::move(block), std::move(completion), "Error: Background context saving error: %@");
}

void DatastoreUtility::backgroundReadOnlyPerform(std::function<void()> block, std::function<void()> completion) {
    perform(backgroundReadOnlyContext(), std::move(block), std::move(completion),
            "Error: Background charts context saving error: %@");
}

// Refuses the main thread. The object is inserted but not saved; it is saved by a later save of
// the read-write context, such as the one backgroundPerform makes.
NSManagedObjectPtr DatastoreUtility::backgroundCreateEntity(const std::string& entityName) {
    if (coredata::NSThread::isMainThread()) {
        NSLog("Error: Attempt to create object in the background context in the main thread!");
        return nullptr;
    }
    auto context = backgroundReadWriteContext();
    if (!context) return nullptr;
    // The work runs on the context's own queue, which keeps the context to one thread.
    NSManagedObjectPtr object;
    context->performBlockAndWait([&] { object = context->insertNewObjectForEntityForName(entityName); });
    return object;
}

// Refuses the main thread; the deletion is not saved here.
void DatastoreUtility::backgroundDeleteEntity(const NSManagedObjectPtr& object) {
    if (coredata::NSThread::isMainThread()) {
        NSLog("Error: Attempt to do a background delete in the main thread!");
        return;
    }
    auto context = backgroundReadWriteContext();
    if (!object || !context) return;
    context->performBlockAndWait([&] { context->deleteObject(object); });
}

// Waits on the context's queue. A missing entity, or an exception from the trial or the real
// fetch, gives an empty list. Unlike fetchObjectsWithContext there is no limit or offset, and
// objects always come back fully loaded.
DatastoreUtility::ObjectList DatastoreUtility::backgroundFetch(const ContextPtr& context, const std::string& entityName,
                                                               const OptionalPredicate& predicate,
                                                               const OptionalSortDescriptors& sortDescriptors) {
    ObjectList result;
    if (!context) return result;
    context->performBlockAndWait([&] {
        if (!context->entityForName(entityName)) return;
        NSFetchRequest request(entityName);
        try {
            if (predicate) {
                request.setPredicate(predicate);
                coredata::NSError ignored;
                trialFetch(*context, request, false, &ignored);
            }
            if (sortDescriptors) request.setSortDescriptors(*sortDescriptors);
            request.setReturnsObjectsAsFaults(false);
            result = context->executeFetchRequest(request);
        } catch (const coredata::NSException&) {
            result.clear();
        }
    });
    return result;
}

// Empty optional on the main thread, so a refusal can be told apart from a fetch that found
// nothing.
std::optional<DatastoreUtility::ObjectList> DatastoreUtility::backgroundFetchEntity(
    const std::string& entityName, const OptionalPredicate& predicate, const OptionalSortDescriptors& sortDescriptors) {
    if (coredata::NSThread::isMainThread()) {
        NSLog("Error: Attempt to do a background fetch in the main thread!");
        return std::nullopt;
    }
    return backgroundFetch(backgroundReadWriteContext(), entityName, predicate, sortDescriptors);
}

std::optional<DatastoreUtility::ObjectList> DatastoreUtility::backgroundReadOnlyFetchEntity(
    const std::string& entityName, const OptionalPredicate& predicate, const OptionalSortDescriptors& sortDescriptors) {
    if (coredata::NSThread::isMainThread()) {
        NSLog("Error: Attempt to do a background fetch in the main thread!");
        return std::nullopt;
    }
    return backgroundFetch(backgroundReadOnlyContext(), entityName, predicate, sortDescriptors);
}

// Null when the object is gone or there is no context; the lookup's error is logged only in the
// first case, since with no context no lookup runs.
NSManagedObjectPtr DatastoreUtility::backgroundFetchObjectWithObjectID(const coredata::NSManagedObjectID& objectID) {
    if (coredata::NSThread::isMainThread()) {
        NSLog("Error: Attempt to do a background fetch in the main thread!");
        return nullptr;
    }
    auto context = backgroundReadWriteContext();
    if (!context) return nullptr;
    NSManagedObjectPtr object;
    coredata::NSError error;
    context->performBlockAndWait([&] { object = context->existingObjectWithID(objectID, &error); });
    if (!object) NSLog("Error: Cannot find object in background context: %@", error.description());
    return object;
}

// ---- Operations on a given context ----

NSManagedObjectPtr DatastoreUtility::insertNewObjectWithContext(
    const ContextPtr& context, const std::string& entityName,
    const std::function<void(const NSManagedObjectPtr&)>& updateBlock) {
    // The update block runs only on an object that was made; nothing is saved here.
    if (!context) return nullptr;
    auto object = context->insertNewObjectForEntityForName(entityName);
    if (object && updateBlock) updateBlock(object);
    return object;
}

uint64_t DatastoreUtility::countObjectsWithContext(const ContextPtr& context, const std::string& entityName,
                                                   const OptionalPredicate& predicate) {
    if (!context) {
        NSLog("[CoreData] countObjectsWithContext: Context is nil");
        return 0;
    }
    const auto* entity = context->entityForName(entityName);
    if (!entity) {
        NSLog("[CoreData] countObjectsWithContext: entityDescription is nil");
        return 0;
    }
    // The entity is set directly from the description found above.
    NSFetchRequest request;
    request.setEntity(entity);
    if (predicate) request.setPredicate(predicate);
    try {
        return context->countForFetchRequest(request);
    } catch (const coredata::NSException&) {
        // A predicate that does not fit the entity counts nothing rather than ending the process.
        return 0;
    }
}

DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsWithContext(const ContextPtr& context,
                                                                       const std::string& entityName,
                                                                       const OptionalPredicate& predicate,
                                                                       const OptionalSortDescriptors& sortDescriptors,
                                                                       const NSNumber& fetchLimit,
                                                                       bool isReturnsObjectsAsFaults) {
    // Same as the overload below with an offset of 0.
    return fetchObjectsWithContext(context, entityName, predicate, sortDescriptors, fetchLimit, 0,
                                   isReturnsObjectsAsFaults);
}

DatastoreUtility::ObjectList DatastoreUtility::fetchObjectsWithContext(const ContextPtr& context,
                                                                       const std::string& entityName,
                                                                       const OptionalPredicate& predicate,
                                                                       const OptionalSortDescriptors& sortDescriptors,
                                                                       const NSNumber& fetchLimit, uint64_t fetchOffset,
                                                                       bool isReturnsObjectsAsFaults) {
    if (!context) return {};
    const auto* entity = context->entityForName(entityName);
    if (!entity) return {};
    NSFetchRequest request;
    request.setEntity(entity);
    // An NSNumber without a value leaves the fetch unlimited.
    if (fetchLimit.has_value()) request.setFetchLimit(static_cast<uint64_t>(fetchLimit.integerValue()));
    request.setFetchOffset(fetchOffset);
    if (predicate) {
        // A trial fetch finds out whether the predicate fits the model before it is relied on.
        try {
            request.setPredicate(predicate);
            coredata::NSError ignored;
            // The trial uses the same fault setting as the real fetch. If it raises, the predicate
            // does not fit the model and the answer is empty.
            trialFetch(*context, request, isReturnsObjectsAsFaults, &ignored);
        } catch (const coredata::NSException&) {
            return {};
        }
    }
    if (sortDescriptors) request.setSortDescriptors(*sortDescriptors);
    request.setReturnsObjectsAsFaults(isReturnsObjectsAsFaults);
    try {
        // An exception from the real fetch, such as an order that does not fit the model, also
        // gives an empty list.
        return context->executeFetchRequest(request);
    } catch (const coredata::NSException&) {
        return {};
    }
}

void DatastoreUtility::logError(const std::string&, const std::string&) const {}

// ---- Deleting everything ----

void DatastoreUtility::deleteAllData(const std::function<void(bool)>& completion) {
    if (persistentContainer_) {
        // Empties every entity of the model, each in saved batches through deleteAll; without a
        // container only the final save runs, and it finds no context.
        for (const auto& entity : persistentContainer_->managedObjectModel().entities()) deleteAll(entity->name());
    }
    saveContext();
    // Called with true whatever any save reported.
    completion(true);
}

// Batches of 100 records are deleted and saved in turn until a fetch comes back empty: 250 records
// take batches of 100, 100 and 50, then one empty fetch.
void DatastoreUtility::deleteAll(const std::string& entityName) {
    auto context = viewContext();
    if (!context || !context->entityForName(entityName)) return;
    // Without an undo manager the context does not keep undo records for every deleted object.
    context->setUndoManager(nullptr);
    NSFetchRequest request(entityName);
    // Only object identities are fetched, not their property values, since the objects are only
    // deleted.
    request.setIncludesPropertyValues(false);
    request.setFetchLimit(100);
    auto batch = context->executeFetchRequest(request);
    while (!batch.empty()) {
        for (const auto& object : batch) context->deleteObject(object);
        coredata::NSError error;
        if (!context->save(&error)) NSLog("Error deleting %@ - error:%@", entityName, error.description());
        // Deleted objects drop out of the next fetch even when the save failed, so this ends.
        batch = context->executeFetchRequest(request);
    }
}
