// The host app's object store in the app group's shared container: a local store file and one that
// is mirrored to the user's cloud account when an account is available, loaded into one container
// whose view context the widget queries read. Also the store's context operations: fetching with
// an exception guard, counting, inserting, deleting, two background contexts, deleting everything
// in batches, and backing the cloud store file up and restoring it.
//
// `shared` and `sharedInMemory` are created once per process and live as long as it. View-context operations run on the
// caller's thread; the background helpers refuse the main thread (they log and return nothing);
// the perform operations hand their work to the background context's own queue.
#pragma once

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentContainer.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/foundation/NSNumber.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DatastoreUtility {
public:
    using ObjectList = std::vector<coredata::NSManagedObjectPtr>;
    using ContextPtr = std::shared_ptr<coredata::NSManagedObjectContext>;
    using OptionalPredicate = std::optional<coredata::NSPredicate>;
    using OptionalSortDescriptors = std::optional<std::vector<coredata::NSSortDescriptor>>;

    // The instance on the shared disk store (created once; opening checks the cloud account).
    static std::shared_ptr<DatastoreUtility> shared();
    // A second instance, on an in-memory store (created once per environment, like `shared`; no
    // file, no account check).
    static std::shared_ptr<DatastoreUtility> sharedInMemory();
    // A new instance: the in-memory container when `inMemory`, else the disk container, loaded.
    static std::shared_ptr<DatastoreUtility> initInMemoryStore(bool inMemory);

    DatastoreUtility() = default;
    DatastoreUtility(const DatastoreUtility&) = delete;
    DatastoreUtility& operator=(const DatastoreUtility&) = delete;

    // A new disk container, no background contexts, loaded again.
    void restart();
    void setup();
    void createInMemoryPersistentContainer();
    void createPersistentContainer();
    // The cloud account status of the container identifier (0 could not determine, 1 available,
    // 2 restricted, 3 no account, 4 temporarily unavailable); waits at most 5 seconds, then 0.
    int64_t fetchAccountStatusSynchronouslyForContainer(const std::string& containerIdentifier);
    void setupDefaultStore();
    void saveContext();

    const std::shared_ptr<coredata::NSPersistentCloudKitContainer>& persistentContainer() const { return persistentContainer_; }
    void setPersistentContainer(std::shared_ptr<coredata::NSPersistentCloudKitContainer> container) {
        persistentContainer_ = std::move(container);
    }

    // ---- Store context operations ----

    // Puts the backed-up cloud store files back in place; the instance has no container afterwards.
    void manuallyMigrateDB(const std::function<void(bool)>& completion);
    bool isPreParseDBBackuped() const;
    // Copies the cloud store files into Documents/Backup/: "" on success, else the last failure.
    std::string backupDBBeforeParseActivated() const;

    ContextPtr backgroundReadOnlyContext();
    ContextPtr backgroundReadWriteContext();
    void setBackgroundReadOnlyContext(ContextPtr c) { backgroundReadOnlyContext_ = std::move(c); }
    void setBackgroundReadWriteContext(ContextPtr c) { backgroundReadWriteContext_ = std::move(c); }

    coredata::NSManagedObjectPtr insertNewObjectWithEntityName(
        const std::string& entityName, const std::function<void(const coredata::NSManagedObjectPtr&)>& updateBlock);
    // At most one object: the entity's last record in store order.
    ObjectList getLastObject(const std::string& entityName);
    uint64_t countObjectsWithEntityName(const std::string& entityName, const OptionalPredicate& predicate);
    ObjectList fetchObjectsWithEntityName(const std::string& entityName, const OptionalPredicate& predicate,
                                          const OptionalSortDescriptors& sortDescriptors,
                                          const foundation::NSNumber& fetchLimit, bool isReturnsObjectsAsFaults);
    ObjectList fetchObjectsWithEntityName(const std::string& entityName, const OptionalPredicate& predicate,
                                          const OptionalSortDescriptors& sortDescriptors);
    // The same with an offset: the records from place `fetchOffset` of the whole answer on (an
    // offset past its end gives an empty list), so that a caller can read a long answer in parts.
    ObjectList fetchObjectsWithEntityName(const std::string& entityName, const OptionalPredicate& predicate,
                                          const OptionalSortDescriptors& sortDescriptors,
                                          const foundation::NSNumber& fetchLimit, uint64_t fetchOffset,
                                          bool isReturnsObjectsAsFaults);
    ObjectList fetchObjectsAsFaults(bool asFaults, const std::string& entityName, const OptionalPredicate& predicate,
                                    const OptionalSortDescriptors& sortDescriptors);
    void deleteObject(const coredata::NSManagedObjectPtr& object);
    coredata::NSManagedObjectPtr objectWithID(const coredata::NSManagedObjectID& objectID);

    void backgroundPerform(std::function<void()> block, std::function<void()> completion);
    coredata::NSManagedObjectPtr backgroundCreateEntity(const std::string& entityName);
    void backgroundDeleteEntity(const coredata::NSManagedObjectPtr& object);
    // Nothing (not an empty list) when called on the main thread.
    std::optional<ObjectList> backgroundFetchEntity(const std::string& entityName, const OptionalPredicate& predicate,
                                                    const OptionalSortDescriptors& sortDescriptors);
    coredata::NSManagedObjectPtr backgroundFetchObjectWithObjectID(const coredata::NSManagedObjectID& objectID);
    // As backgroundPerform, on the read-only context (which is saved as well when it has changes).
    void backgroundReadOnlyPerform(std::function<void()> block, std::function<void()> completion);
    std::optional<ObjectList> backgroundReadOnlyFetchEntity(const std::string& entityName,
                                                            const OptionalPredicate& predicate,
                                                            const OptionalSortDescriptors& sortDescriptors);

    coredata::NSManagedObjectPtr insertNewObjectWithContext(
        const ContextPtr& context, const std::string& entityName,
        const std::function<void(const coredata::NSManagedObjectPtr&)>& updateBlock);
    uint64_t countObjectsWithContext(const ContextPtr& context, const std::string& entityName,
                                     const OptionalPredicate& predicate);
    // The fetch core: a predicate that does not fit the model gives an empty list.
    ObjectList fetchObjectsWithContext(const ContextPtr& context, const std::string& entityName,
                                       const OptionalPredicate& predicate,
                                       const OptionalSortDescriptors& sortDescriptors,
                                       const foundation::NSNumber& fetchLimit, bool isReturnsObjectsAsFaults);
    ObjectList fetchObjectsWithContext(const ContextPtr& context, const std::string& entityName,
                                       const OptionalPredicate& predicate,
                                       const OptionalSortDescriptors& sortDescriptors,
                                       const foundation::NSNumber& fetchLimit, uint64_t fetchOffset,
                                       bool isReturnsObjectsAsFaults);
    void logError(const std::string& error, const std::string& message) const;

    // Deletes every record of every entity, then calls `completion` with true.
    void deleteAllData(const std::function<void(bool)>& completion);
    // Deletes every record of the entity in the view context, saving after each batch of 100.
    void deleteAll(const std::string& entityName);

private:
    ContextPtr viewContext() const;
    ContextPtr newMergingBackgroundContext() const;
    ObjectList backgroundFetch(const ContextPtr& context, const std::string& entityName,
                               const OptionalPredicate& predicate, const OptionalSortDescriptors& sortDescriptors);
    void perform(const ContextPtr& context, std::function<void()> block, std::function<void()> completion,
                 const char* saveErrorFormat);

    std::shared_ptr<coredata::NSPersistentCloudKitContainer> persistentContainer_;
    ContextPtr backgroundReadOnlyContext_;
    ContextPtr backgroundReadWriteContext_;
};
