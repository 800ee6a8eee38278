// host-app: stands in for the host app that contains the extensions. `seed` writes an app group's
// container (the store, the shared defaults suite and Settings.plist) from a JSON description,
// through the system's own write operations, so that the widgets can be run against it.
//
//   host-app seed --container DIR --from FILE.json [--now ISO8601] [--tz ZONE]
//
// A malformed command line exits with 2; a description that does not fit the data model is refused
// (exit 1) with a message naming the record and attribute, before anything is written.

#include "tools/host-app/Description.h"
#include "tools/host-app/Seeder.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/widgetkit/HostEnvironment.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr const char* kUsage = "usage: host-app seed --container DIR --from FILE.json [--now ISO8601] [--tz ZONE]";

int usageError(const std::string& message) {
    std::cerr << "host-app: " << message << "\n" << kUsage << "\n";
    return 2;
}

std::string infoString(const std::string& key) {
    auto value = foundation::NSBundle::mainBundle()->objectForInfoDictionaryKey(key);
    return value && value->isString() ? value->asString() : std::string();
}

int seed(const std::map<std::string, std::string>& options) {
    const auto container = options.find("--container");
    const auto from = options.find("--from");
    if (container == options.end() || container->second.empty()) return usageError("--container: a directory is required");
    if (from == options.end() || from->second.empty()) return usageError("--from: a description file is required");
    // The app's environment: built from the options, then made current in one step.
    widgetkit::DeviceOptions device;
    device.container = container->second;
    if (auto tz = options.find("--tz"); tz != options.end()) device.timeZone = tz->second;
    if (auto now = options.find("--now"); now != options.end()) device.now = now->second;
    if (auto bad = widgetkit::applyDeviceOptions(device)) return usageError(*bad);
    const std::filesystem::path dir = container->second;

    // 64 MiB: a description of years of diary is a few megabytes.
    const auto text = foundation::readRegularFile(from->second, 64u << 20);
    if (!text.bytes) {
        std::cerr << "host-app: --from: " << text.error << "\n";
        return 1;
    }

    const auto modelURL = foundation::NSBundle::mainBundle()->URLForResource(infoString("DataModelName"), "momd");
    auto model = coredata::NSManagedObjectModel::modelWithContentsOfURL(modelURL ? modelURL->string() : std::string());
    if (!model->isValid()) {
        std::cerr << "host-app: the data model cannot be read: " << model->loadError() << "\n";
        return 1;
    }

    auto checked = hostapp::readDescription(*text.bytes, *model, foundation::NSDate::now(),
                                            foundation::NSCalendar::currentCalendar());
    if (!checked.description) {
        std::cerr << "host-app: " << from->second << ": " << checked.error << "\n";
        return 1;
    }
    const auto& description = *checked.description;

    std::string error;
    auto& fileManager = foundation::NSFileManager::defaultManager();
    if (!fileManager.fileExistsAtPath(dir) && !fileManager.createDirectoryAtPath(dir, true, &error)) {
        std::cerr << "host-app: --container: cannot create " << dir.string() << ": " << error << "\n";
        return 1;
    }

    for (auto* write : {&hostapp::writeSettings, &hostapp::writeDefaults}) {
        auto result = write(description);
        if (!result.ok) {
            std::cerr << "host-app: " << result.error << "\n";
            return 1;
        }
    }
    size_t records = 0;
    if (!description.records.empty()) {
        auto result = hostapp::writeStore(description);
        if (!result.ok) {
            std::cerr << "host-app: " << result.error << "\n";
            return 1;
        }
        records = result.records;
    }
    std::cout << "Seeded " << dir.string() << ": " << records << " store records, " << description.settings.size()
              << " settings, " << description.defaults.size() << " defaults.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("a verb is required");
    const std::string verb = argv[1];
    if (verb != "seed") return usageError("unknown verb \"" + verb + "\"");
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        if (name != "--container" && name != "--from" && name != "--now" && name != "--tz")
            return usageError("unknown option \"" + name + "\"");
        if (i + 1 >= argc) return usageError(name + ": a value is required");
        options[name] = argv[++i];
    }
    return seed(options);
}
