// The coordinator: the model and the stores added for it. Contexts fetch, count and save through
// it; it sends each entity to the stores whose configuration holds it, and tells the other contexts
// what a save changed (those that merge changes automatically refresh the objects they hold).
//
// Adding a store asynchronously registers it as pending first: fetches, counts and saves wait until
// every pending store has been added or has failed, as the platform's coordinator queues work behind
// an asynchronous add. Any thread.
#pragma once

#include "platform/coredata/NSError.h"
#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/NSPersistentStoreDescription.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace coredata {

class NSManagedObjectModel;
class NSManagedObjectContext;

class NSPersistentStoreCoordinator : public std::enable_shared_from_this<NSPersistentStoreCoordinator> {
public:
    explicit NSPersistentStoreCoordinator(std::shared_ptr<const NSManagedObjectModel> model);

    const NSManagedObjectModel& managedObjectModel() const { return *model_; }
    std::shared_ptr<const NSManagedObjectModel> sharedModel() const { return model_; }

    // Adds a store now, on the calling thread. Null with `error` set when it cannot be added.
    std::shared_ptr<NSPersistentStore> addPersistentStoreWithDescription(const NSPersistentStoreDescription& description,
                                                                        NSError* error);
    std::vector<std::shared_ptr<NSPersistentStore>> persistentStores() const;

    // ---- Used by the container and contexts ----
    void beginPendingAdd();
    void endPendingAdd();
    void waitForPendingAdds() const;
    // The first loaded store whose configuration holds the entity (nullptr: none).
    std::shared_ptr<NSPersistentStore> storeForEntity(const NSEntityDescription* entity) const;
    std::vector<std::shared_ptr<NSPersistentStore>> storesForEntity(const NSEntityDescription* entity) const;
    std::shared_ptr<NSPersistentStore> storeWithIdentifier(const std::string& identifier) const;

    struct Change {
        std::string storeIdentifier;
        const NSEntityDescription* entity;
        int64_t pk;
    };
    void addContext(const std::shared_ptr<NSManagedObjectContext>& context);
    // Called after a save: hands the changed records to every other live context.
    void didSave(const NSManagedObjectContext* from, const std::vector<Change>& changes);

private:
    std::shared_ptr<const NSManagedObjectModel> model_;
    mutable std::mutex mutex_;
    mutable std::condition_variable pendingDone_;
    int pending_ = 0;
    std::vector<std::shared_ptr<NSPersistentStore>> stores_;
    std::vector<std::weak_ptr<NSManagedObjectContext>> contexts_;
};

}  // namespace coredata
