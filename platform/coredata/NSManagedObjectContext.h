// A managed object context: the scratch pad in which objects are fetched, inserted, changed and
// deleted, until `save` writes the changes to the stores.
//
// Kinds: the main-queue kind (the container's view context) is used on the caller's thread; the
// private-queue kind (`newBackgroundContext`) owns a serial queue, and its work goes through
// `performBlock` (asynchronous) or `performBlockAndWait` (synchronous; runs at once when already on
// the queue). A context is not locked: use it on its thread or queue only.
//
// Fetching: `executeFetchRequest` answers the saved records that match, in the request's order,
// with the objects this context holds (one object per record); objects deleted in this context are
// left out. A predicate or sort key with a key path the entity does not have throws NSException (the
// platform raises there too); a store failure answers an empty list and sets `error`. Objects
// inserted but not yet saved are not part of fetch results.
//
// Saving writes inserts, changes and deletes of each store in one transaction and returns false
// with `error` set when it fails (the changes then stay pending). With the merge policy
// NSErrorMergePolicy a record changed by another context since it was read fails the save; with
// NSMergeByPropertyObjectTrumpMergePolicy the changed properties of this context win property by
// property (the other policies are accepted and save the same way). After a save, contexts with automaticallyMergesChangesFromParent see the new values.
#pragma once

#include "platform/coredata/DispatchQueue.h"
#include "platform/coredata/NSError.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSPersistentStore.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace coredata {

class NSPersistentStoreCoordinator;
class NSEntityDescription;
struct NSRelationshipDescription;

enum class NSManagedObjectContextConcurrencyType { NSMainQueueConcurrencyType, NSPrivateQueueConcurrencyType };

enum class NSMergePolicyType {
    NSErrorMergePolicyType,
    NSMergeByPropertyStoreTrumpMergePolicyType,
    NSMergeByPropertyObjectTrumpMergePolicyType,
    NSOverwriteMergePolicyType,
    NSRollbackMergePolicyType,
};
inline constexpr NSMergePolicyType NSErrorMergePolicy = NSMergePolicyType::NSErrorMergePolicyType;
inline constexpr NSMergePolicyType NSMergeByPropertyStoreTrumpMergePolicy = NSMergePolicyType::NSMergeByPropertyStoreTrumpMergePolicyType;
inline constexpr NSMergePolicyType NSMergeByPropertyObjectTrumpMergePolicy = NSMergePolicyType::NSMergeByPropertyObjectTrumpMergePolicyType;
inline constexpr NSMergePolicyType NSOverwriteMergePolicy = NSMergePolicyType::NSOverwriteMergePolicyType;
inline constexpr NSMergePolicyType NSRollbackMergePolicy = NSMergePolicyType::NSRollbackMergePolicyType;

// Undo support is not offered; the type exists so that a context's undo manager can be removed.
class NSUndoManager {};

// Returned by countForFetchRequest when the count fails.
inline constexpr uint64_t NSNotFound = 0x7fffffffffffffffull;

class NSManagedObjectContext : public std::enable_shared_from_this<NSManagedObjectContext> {
public:
    explicit NSManagedObjectContext(NSManagedObjectContextConcurrencyType type);
    ~NSManagedObjectContext();
    NSManagedObjectContext(const NSManagedObjectContext&) = delete;
    NSManagedObjectContext& operator=(const NSManagedObjectContext&) = delete;

    NSManagedObjectContextConcurrencyType concurrencyType() const { return type_; }
    std::shared_ptr<NSPersistentStoreCoordinator> persistentStoreCoordinator() const { return coordinator_; }
    void setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator);

    bool automaticallyMergesChangesFromParent() const { return autoMerge_; }
    void setAutomaticallyMergesChangesFromParent(bool b) { autoMerge_ = b; }
    NSMergePolicyType mergePolicy() const { return mergePolicy_; }
    void setMergePolicy(NSMergePolicyType p) { mergePolicy_ = p; }
    std::shared_ptr<NSUndoManager> undoManager() const { return undoManager_; }
    void setUndoManager(std::shared_ptr<NSUndoManager> u) { undoManager_ = std::move(u); }

    // The entity of that name in this context's model (nullptr when there is none or no coordinator).
    const NSEntityDescription* entityForName(std::string_view name) const;

    std::vector<NSManagedObjectPtr> executeFetchRequest(const NSFetchRequest& request, NSError* error = nullptr);
    uint64_t countForFetchRequest(const NSFetchRequest& request, NSError* error = nullptr);

    // The values of `keyPaths` (attributes of the set's entity, or through its to-one relationships:
    // "session.time") of each saved record of `owner`'s to-many relationship `key`, in the order
    // the set holds them, handed to `each` one record at a time (false stops); no object is made
    // and nothing is kept, so a set of any size reads in the same memory. Like a fetch of
    // dictionaries on the platform, it reads the store as saved: changes pending in this context
    // are not seen (walk `setForKey` when `hasChanges()`). `each` must not use this context.
    // Throws NSException for a key path the set's entity does not have; false (with `error`) when
    // the store could not be read; true with no call for an owner that is not saved or not of
    // this context.
    bool enumerateSetValues(const NSManagedObject& owner, std::string_view key, const std::vector<std::string>& keyPaths,
                            const std::function<bool(const StoredValues&)>& each, NSError* error = nullptr);

    // A new object of the entity, inserted (nullptr for an unknown entity). Assigned to the first
    // loaded store whose configuration holds the entity when it is saved.
    NSManagedObjectPtr insertNewObjectForEntityForName(std::string_view entityName);
    template <class T>
    std::shared_ptr<T> insertNewObjectForEntityForName(std::string_view entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    void deleteObject(const NSManagedObjectPtr& object);

    bool hasChanges() const;
    // Writes the changes. Fails with NSValidationMissingMandatoryPropertyError, writing nothing,
    // when an inserted or changed object lacks a value of a required attribute.
    bool save(NSError* error = nullptr);
    // Forgets every object (pending changes are dropped).
    void reset();
    // Drops the object's pending changes and reloads it from its store on next access.
    void refreshObject(const NSManagedObjectPtr& object, bool mergeChanges);

    std::vector<NSManagedObjectPtr> insertedObjects() const;
    std::vector<NSManagedObjectPtr> updatedObjects() const;
    std::vector<NSManagedObjectPtr> deletedObjects() const;

    // The object for an identifier (a fault is fine: it is loaded on first access); nullptr when
    // the identifier is not of this coordinator's stores.
    NSManagedObjectPtr objectWithID(const NSManagedObjectID& objectID);
    // The object, loaded; nullptr and `error` set when the record does not exist.
    NSManagedObjectPtr existingObjectWithID(const NSManagedObjectID& objectID, NSError* error = nullptr);

    // Private-queue contexts run the block on their queue; main-queue contexts run it at once on
    // the calling thread (the caller is expected to be where the context lives).
    void performBlock(std::function<void()> block);
    void performBlockAndWait(const std::function<void()>& block);

private:
    bool requiredValuesPresent(NSError* error) const;
    friend class NSManagedObject;
    friend class NSPersistentStoreCoordinator;
    struct Key {
        const NSPersistentStore* store;
        const NSEntityDescription* root;
        int64_t pk;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    // A new object of the entity; `withSlots` false leaves its value slots for the caller to fill.
    NSManagedObjectPtr makeObject(const NSEntityDescription* entity, bool withSlots = true);
    // The object of a fetched row: the registered one (given the row's values when it has them and
    // no changes of its own, or, with `refresh`, marked to read them again), or a new one.
    NSManagedObjectPtr registerRow(NSPersistentStore* store, NSPersistentStore::Row& row, bool fault, bool refresh = false);
    NSManagedObjectPtr objectForPK(NSPersistentStore* store, const NSEntityDescription* entity, int64_t pk);
    void loadValues(const NSManagedObject& object) const;
    std::vector<NSManagedObjectPtr> toManyTargets(const NSManagedObject& owner, const NSRelationshipDescription& r);
    void noteChanged(NSManagedObject* object);
    void receiveChanges(std::vector<Key> changed);
    void processMerges() const;
    void detachAll();

    // The steps of save. A plan is what one store writes (defined with save); an insert slot is
    // where an inserted object's row sits in its store's batch.
    struct SavePlan;
    using SavePlans = std::map<NSPersistentStore*, SavePlan>;
    using InsertSlots = std::map<NSManagedObject*, std::pair<NSPersistentStore*, size_t>>;
    bool planSave(SavePlans& plans, NSError* error);
    std::vector<NSPersistentStore::ColumnValue> saveColumns(const NSManagedObject& object, NSPersistentStore* store,
                                                            bool all, const InsertSlots& insertSlots) const;
    std::vector<NSPersistentStore*> saveOrder(const SavePlans& plans) const;
    void registerSaved(NSPersistentStore* store, SavePlan& plan);
    static void settle(NSManagedObject* object);

    NSManagedObjectContextConcurrencyType type_;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator_;
    std::unique_ptr<DispatchQueue> queue_;
    bool autoMerge_ = false;
    NSMergePolicyType mergePolicy_ = NSErrorMergePolicy;
    std::shared_ptr<NSUndoManager> undoManager_;
    std::unordered_map<Key, NSManagedObjectPtr, KeyHash> registered_;
    std::vector<NSManagedObjectPtr> inserted_;
    std::unordered_set<NSManagedObject*> dirty_;  // saved objects with changes, or deleted
    int64_t nextTemporary_ = 1;
    // Entity classes by entity, looked up once per context.
    std::unordered_map<const NSEntityDescription*, std::function<NSManagedObjectPtr()>> factories_;

    // Records saved by other contexts, waiting to be applied on this context's thread.
    mutable std::mutex mergeMutex_;
    mutable std::vector<Key> pendingMerges_;
    mutable std::atomic<bool> hasPendingMerges_{false};
};

}  // namespace coredata
