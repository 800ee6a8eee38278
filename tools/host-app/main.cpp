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
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/widgetkit/HostEnvironment.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

namespace {

constexpr const char* kUsage = "usage: host-app seed --container DIR --from FILE.json [--now ISO8601] [--tz ZONE]";

// One printable line: the message may echo any bytes of the command line.
int usageError(const std::string& message) {
    std::cerr << "host-app: " << foundation::printableText(message) << " (" << kUsage << ")\n";
    return 2;
}

int failure(const std::string& message) {
    std::cerr << "host-app: " << foundation::printableText(message) << "\n";
    return 1;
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
    if (!text.bytes) return failure("--from: " + text.error);

    const auto modelURL = foundation::NSBundle::mainBundle()->URLForResource(
        foundation::NSBundle::mainBundle()->infoString("DataModelName").value_or(""), "momd");
    auto model = coredata::NSManagedObjectModel::modelWithContentsOfURL(modelURL ? modelURL->string() : std::string());
    if (!model->isValid()) return failure("the data model cannot be read: " + model->loadError());

    auto checked = hostapp::readDescription(*text.bytes, *model, foundation::NSDate::now(),
                                            foundation::NSCalendar::currentCalendar());
    if (!checked.description) return failure(from->second + ": " + checked.error);
    const auto& description = *checked.description;

    std::string error;
    auto& fileManager = foundation::NSFileManager::defaultManager();
    if (!fileManager.fileExistsAtPath(dir) && !fileManager.createDirectoryAtPath(dir, true, &error)) {
        return failure("--container: cannot create " + dir.string() + ": " + error);
    }

    for (auto* write : {&hostapp::writeSettings, &hostapp::writeDefaults}) {
        auto result = write(description);
        if (!result.ok) return failure(result.error);
    }
    size_t records = 0;
    if (!description.records.empty()) {
        auto result = hostapp::writeStore(description);
        if (!result.ok) return failure(result.error);
        records = result.records;
    }
    std::cout << "Seeded " << dir.string() << ": " << records << " store records, " << description.settings.size()
              << " settings, " << description.defaults.size() << " defaults.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto line = foundation::readCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                  {"--container", "--from", "--now", "--tz"}, error);
    if (!line) return usageError(error);
    if (line->positional.empty()) return usageError("a verb is required");
    if (line->positional[0] != "seed") return usageError("unknown verb \"" + line->positional[0] + "\"");
    if (line->positional.size() > 1) return usageError("unexpected argument \"" + line->positional[1] + "\"");
    return seed(line->options);
}
