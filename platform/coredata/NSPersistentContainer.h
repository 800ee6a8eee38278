// The persistent container: a model, a coordinator, the descriptions of the stores to add, the view
// context and new background contexts. `NSPersistentCloudKitContainer` is the same container for
// stores whose descriptions may carry cloud container options (kept, not acted on here).
//
// A new container has one description: a SQLite store named after the container in
// `defaultDirectoryURL()` (quorvane/Application Support/ in the user's data folder, which is
// foundation::userDataDirectory(), else /tmp; made when a store is loaded there; any other store's folder must exist). A process that only reads
// stores (NSPersistentStore::setOpensExistingStoresForReadingOnly) has no store of its own: a
// store in the default location fails to load, and no folder is made there.
// `loadPersistentStoresWithCompletionHandler` adds every described store and calls the completion
// once per description, with the description and an error when the store could not be added:
//   - a description with shouldAddStoreAsynchronously: the call returns at once; the store is added
//     and the completion runs on the container's own loading queue (one serial queue per
//     container, in description order). Fetches and saves wait for the pending stores and their
//     completions meanwhile.
//   - otherwise: added and completed on the calling thread before the call returns.
// A failed store is left out; the others answer. The model being invalid fails every store.
//
// The view context is of the main-queue kind; `newBackgroundContext` makes a private-queue context
// with its own serial queue. Containers and contexts are shared pointers; the container waits for
// its loading queue when destroyed. Create and load on one thread; contexts as they say.
#pragma once

#include "platform/coredata/DispatchQueue.h"
#include "platform/coredata/NSError.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/NSPersistentStoreDescription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace coredata {

class NSPersistentContainer {
public:
    NSPersistentContainer(std::string name, std::shared_ptr<const NSManagedObjectModel> model);
    virtual ~NSPersistentContainer();
    NSPersistentContainer(const NSPersistentContainer&) = delete;
    NSPersistentContainer& operator=(const NSPersistentContainer&) = delete;

    static std::shared_ptr<NSPersistentContainer> persistentContainerWithName(std::string name,
                                                                              std::shared_ptr<const NSManagedObjectModel> model);
    static std::string defaultDirectoryURL();

    const std::string& name() const { return name_; }
    const NSManagedObjectModel& managedObjectModel() const { return *model_; }
    std::shared_ptr<const NSManagedObjectModel> sharedManagedObjectModel() const { return model_; }
    std::shared_ptr<NSPersistentStoreCoordinator> persistentStoreCoordinator() const { return coordinator_; }

    const std::vector<NSPersistentStoreDescription>& persistentStoreDescriptions() const { return descriptions_; }
    void setPersistentStoreDescriptions(std::vector<NSPersistentStoreDescription> d) { descriptions_ = std::move(d); }

    using LoadCompletion = std::function<void(const NSPersistentStoreDescription&, const std::optional<NSError>&)>;
    void loadPersistentStoresWithCompletionHandler(LoadCompletion completion);

    std::shared_ptr<NSManagedObjectContext> viewContext() const { return viewContext_; }
    std::shared_ptr<NSManagedObjectContext> newBackgroundContext() const;

private:
    std::string name_;
    std::shared_ptr<const NSManagedObjectModel> model_;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator_;
    std::vector<NSPersistentStoreDescription> descriptions_;
    std::shared_ptr<NSManagedObjectContext> viewContext_;
    std::unique_ptr<DispatchQueue> loadQueue_;
};

class NSPersistentCloudKitContainer : public NSPersistentContainer {
public:
    using NSPersistentContainer::NSPersistentContainer;
    static std::shared_ptr<NSPersistentCloudKitContainer> persistentContainerWithName(
        std::string name, std::shared_ptr<const NSManagedObjectModel> model);
};

}  // namespace coredata
