#include "tools/host-app/Seeder.h"

#include "store/DatastoreUtility.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

#include <type_traits>

namespace hostapp {

using foundation::PropertyList;

namespace {

std::string infoString(const std::string& key) {
    auto value = foundation::NSBundle::mainBundle()->objectForInfoDictionaryKey(key);
    return value && value->isString() ? value->asString() : std::string();
}

}  // namespace

SeedResult writeSettings(const SeedDescription& description) {
    SeedResult result;
    if (description.settings.empty()) return result;
    auto group = foundation::NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
        infoString("AppGroupIdentifier"));
    if (!group) return {false, "no container directory for the app group", 0};
    const auto path = *group / "Settings.plist";
    // Every key with the exact kind the description gives it.
    auto read = foundation::PropertyListSerialization::readFile(path);
    PropertyList file = read && read.value->isDictionary() ? *read.value : PropertyList(PropertyList::Dictionary{});
    for (const auto& [key, value] : description.settings) file.setObject(key, value);
    std::string error;
    if (!foundation::PropertyListSerialization::writeFile(path, file, foundation::PropertyListFormat::xml, &error))
        return {false, "Settings.plist: " + error, 0};
    return result;
}

SeedResult writeDefaults(const SeedDescription& description) {
    SeedResult result;
    if (description.defaults.empty()) return result;
    foundation::NSUserDefaults defaults(infoString("AppGroupIdentifier"));
    if (!defaults.plistPath()) return {false, "no container directory for the app group", 0};
    for (const auto& [key, value] : description.defaults) defaults.setObject(value, key);
    return result;
}

SeedResult writeStore(const SeedDescription& description) {
    SeedResult result;
    auto utility = DatastoreUtility::shared();
    std::vector<coredata::NSManagedObjectPtr> objects;
    objects.reserve(description.records.size());
    for (const auto& record : description.records) {
        auto object = utility->insertNewObjectWithEntityName(record.entityName, [&](const coredata::NSManagedObjectPtr& o) {
            for (const auto& [name, value] : record.attributes) {
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, foundation::NSNumber>) o->setNumber(name, v);
                        else if constexpr (std::is_same_v<V, std::string>) o->setString(name, v);
                        else if constexpr (std::is_same_v<V, foundation::NSDate>) o->setDate(name, v);
                        else o->setData(name, v);
                    },
                    value);
            }
        });
        if (!object) return {false, "store." + record.entityName + ": the store cannot take records of this entity", 0};
        objects.push_back(std::move(object));
    }
    for (size_t i = 0; i < description.records.size(); ++i) {
        for (const auto& [name, targets] : description.records[i].relationships) {
            const auto* relationship = objects[i]->entity().relationshipNamed(name);
            for (size_t t : targets) {
                if (relationship->toMany) objects[i]->addObject(name, objects[t]);
                else objects[i]->setObject(name, objects[t]);
            }
        }
    }
    utility->saveContext();
    auto container = utility->persistentContainer();
    if (!container || container->viewContext()->hasChanges())
        return {false, "the store could not be saved (see the log line above)", 0};
    result.records = objects.size();
    return result;
}

}  // namespace hostapp
