#include "platform/coredata/NSPersistentContainer.h"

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
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
    else base = "/tmp";
    return base + "/quorvane/Application Support/";
}

void NSPersistentContainer::loadPersistentStoresWithCompletionHandler(LoadCompletion completion) {
    for (const NSPersistentStoreDescription& d : descriptions_) {
        // The default location is the container's own: it is made when a store is put there.
        const std::string defaultDirectory = defaultDirectoryURL();
        if (d.type() == NSSQLiteStoreType && d.URL().rfind(defaultDirectory, 0) == 0) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(d.URL()).parent_path(), ec);
        }
        if (!d.shouldAddStoreAsynchronously()) {
            NSError error;
            auto store = coordinator_->addPersistentStoreWithDescription(d, &error);
            if (completion) completion(d, store ? std::nullopt : std::optional<NSError>(error));
            continue;
        }
        if (!loadQueue_) loadQueue_ = std::make_unique<DispatchQueue>("NSPersistentContainer.load");
        coordinator_->beginPendingAdd();
        auto coordinator = coordinator_;
        loadQueue_->async([coordinator, d, completion] {
            NSError error;
            auto store = coordinator->addPersistentStoreWithDescription(d, &error);
            coordinator->endPendingAdd();
            if (completion) completion(d, store ? std::nullopt : std::optional<NSError>(error));
        });
    }
}

std::shared_ptr<NSManagedObjectContext> NSPersistentContainer::newBackgroundContext() const {
    auto context = std::make_shared<NSManagedObjectContext>(NSManagedObjectContextConcurrencyType::NSPrivateQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator_);
    return context;
}

}  // namespace coredata
