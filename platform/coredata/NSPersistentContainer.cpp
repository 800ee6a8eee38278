#include "platform/coredata/NSPersistentContainer.h"

#include "platform/coredata/StoreError.h"
#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace coredata {

std::string NSPersistentStoreDescription::description() const {
    std::string out = "<NSPersistentStoreDescription> (type: " + type_ + ", url: file://" + url_ + ")";
    if (configuration_) out += " (configuration: " + *configuration_ + ")";
    return out;
}

NSPersistentContainer::NSPersistentContainer(std::string name, std::shared_ptr<const NSManagedObjectModel> model)
    : name_(std::move(name)), model_(std::move(model)) {
    if (!model_) model_ = NSManagedObjectModel::modelWithXML("");
    coordinator_ = std::make_shared<NSPersistentStoreCoordinator>(model_);
    NSPersistentStoreDescription d(defaultDirectoryURL() + name_ + ".sqlite");
    descriptions_.push_back(std::move(d));
    viewContext_ = std::make_shared<NSManagedObjectContext>(NSManagedObjectContextConcurrencyType::NSMainQueueConcurrencyType);
    viewContext_->setPersistentStoreCoordinator(coordinator_);
}

NSPersistentContainer::~NSPersistentContainer() {
    loadQueue_.reset();  // finishes the loads and completions still queued
}

std::shared_ptr<NSPersistentContainer> NSPersistentContainer::persistentContainerWithName(
    std::string name, std::shared_ptr<const NSManagedObjectModel> model) {
    return std::make_shared<NSPersistentContainer>(std::move(name), std::move(model));
}

std::shared_ptr<NSPersistentCloudKitContainer> NSPersistentCloudKitContainer::persistentContainerWithName(
    std::string name, std::shared_ptr<const NSManagedObjectModel> model) {
    return std::make_shared<NSPersistentCloudKitContainer>(std::move(name), std::move(model));
}

std::string NSPersistentContainer::defaultDirectoryURL() {
    const std::string base = foundation::userDataDirectory().value_or("/tmp").string();
    return base + "/quorvane/Application Support/";
}

void NSPersistentContainer::loadPersistentStoresWithCompletionHandler(LoadCompletion completion) {
    const bool readingOnly = foundation::Environment::current().setting<StoreSettings>().opensExistingStoresForReadingOnly;
    for (const NSPersistentStoreDescription& d : descriptions_) {
        const std::string defaultDirectory = defaultDirectoryURL();
        const bool atDefaultLocation = d.type() == NSSQLiteStoreType && d.URL().rfind(defaultDirectory, 0) == 0;
        // A process that only reads the stores another process writes has no store of its own:
        // whatever lies in the default location (a folder of the user's, or one that every user
        // of the machine may write to) was not written for it, and it makes no folder there.
        std::optional<NSError> refusal;
        if (readingOnly && atDefaultLocation) {
            refusal = storeError(NSPersistentStoreOpenError,
                                 "A process that only reads stores has no store of its own in the default location", d.URL(),
                                 SQLITE_CANTOPEN);
        } else if (atDefaultLocation) {
            // The default location is the container's own: it is made when a store is put there.
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(d.URL()).parent_path(), ec);
        }
        auto add = [d, refusal](NSPersistentStoreCoordinator& coordinator) -> std::optional<NSError> {
            if (refusal) return refusal;
            NSError error;
            if (coordinator.addPersistentStoreWithDescription(d, &error)) return std::nullopt;
            return error;
        };
        if (!d.shouldAddStoreAsynchronously()) {
            std::optional<NSError> error = add(*coordinator_);
            if (completion) completion(d, error);
            continue;
        }
        if (!loadQueue_) loadQueue_ = std::make_unique<DispatchQueue>("NSPersistentContainer.load");
        coordinator_->beginPendingAdd();
        auto coordinator = coordinator_;
        loadQueue_->async([coordinator, d, completion, add] {
            std::optional<NSError> error = add(*coordinator);
            // The add counts as pending until its completion has run: a fetch waiting for it then
            // also waits for what the completion reports (the log line of a store that failed),
            // and so does whatever is answered from that fetch.
            if (completion) completion(d, error);
            coordinator->endPendingAdd();
        });
    }
}

std::shared_ptr<NSManagedObjectContext> NSPersistentContainer::newBackgroundContext() const {
    auto context = std::make_shared<NSManagedObjectContext>(NSManagedObjectContextConcurrencyType::NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator_);
    return context;
}

}  // namespace coredata
