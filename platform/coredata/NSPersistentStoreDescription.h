// How to add one persistent store: its type (SQLite file or in memory), its URL (a file path; the
// in-memory store is conventionally given "/dev/null"), the model configuration whose entities it
// holds (none: every entity), the migration and asynchronous-add flags, free-form options (numbers
// by key) and, for a mirrored store, the cloud container options. A plain value; any thread.
//
// This layer keeps the flags and options as given: a store whose schema does not fit the model is
// not migrated, it fails to load. `shouldAddStoreAsynchronously` decides whether
// loadPersistentStores returns before the store is added (the completion then runs on the
// container's loading queue).
#pragma once

#include "platform/foundation/NSNumber.h"

#include <map>
#include <optional>
#include <string>

namespace coredata {

inline constexpr const char* NSSQLiteStoreType = "SQLite";
inline constexpr const char* NSInMemoryStoreType = "InMemory";
inline constexpr const char* NSPersistentHistoryTrackingKey = "NSPersistentHistoryTrackingKey";
inline constexpr const char* NSPersistentStoreRemoteChangeNotificationPostOptionKey =
    "NSPersistentStoreRemoteChangeNotificationOptionKey";
inline constexpr const char* NSMigratePersistentStoresAutomaticallyOption = "NSMigratePersistentStoresAutomaticallyOption";
inline constexpr const char* NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";

// Mirroring of a store to a cloud container (kept as a description; nothing is synchronised here).
class NSPersistentCloudKitContainerOptions {
public:
    explicit NSPersistentCloudKitContainerOptions(std::string containerIdentifier)
        : containerIdentifier_(std::move(containerIdentifier)) {}
    const std::string& containerIdentifier() const { return containerIdentifier_; }

private:
    std::string containerIdentifier_;
};

class NSPersistentStoreDescription {
public:
    NSPersistentStoreDescription() = default;
    explicit NSPersistentStoreDescription(std::string url) : url_(std::move(url)) {}
    static NSPersistentStoreDescription persistentStoreDescriptionWithURL(std::string url) {
        return NSPersistentStoreDescription(std::move(url));
    }

    const std::string& type() const { return type_; }
    void setType(std::string t) { type_ = std::move(t); }
    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    const std::optional<std::string>& configuration() const { return configuration_; }
    void setConfiguration(std::optional<std::string> c) { configuration_ = std::move(c); }

    bool shouldMigrateStoreAutomatically() const { return migrate_; }
    void setShouldMigrateStoreAutomatically(bool b) { migrate_ = b; }
    bool shouldInferMappingModelAutomatically() const { return infer_; }
    void setShouldInferMappingModelAutomatically(bool b) { infer_ = b; }
    bool shouldAddStoreAsynchronously() const { return async_; }
    void setShouldAddStoreAsynchronously(bool b) { async_ = b; }

    const std::map<std::string, foundation::NSNumber>& options() const { return options_; }
    void setOption(const foundation::NSNumber& value, const std::string& key) { options_[key] = value; }

    const std::optional<NSPersistentCloudKitContainerOptions>& cloudKitContainerOptions() const { return cloudKit_; }
    void setCloudKitContainerOptions(std::optional<NSPersistentCloudKitContainerOptions> o) { cloudKit_ = std::move(o); }

    // "<NSPersistentStoreDescription> (type: SQLite, url: file:///...)".
    std::string description() const;

private:
    std::string type_ = NSSQLiteStoreType;
    std::string url_;
    std::optional<std::string> configuration_;
    bool migrate_ = true;
    bool infer_ = true;
    bool async_ = false;
    std::map<std::string, foundation::NSNumber> options_;
    std::optional<NSPersistentCloudKitContainerOptions> cloudKit_;
};

}  // namespace coredata
