// Bundles: a directory with an Info.plist and resources. The main bundle is the directory of the
// running executable (an extension's `.appex`, the tests' bundle, the tools' build directory)
// unless the environment (Environment.h) names another, as `setMainBundlePath` does. Bundles are
// shared objects; any thread.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace foundation {

class NSBundle {
public:
    static std::shared_ptr<NSBundle> mainBundle();
    static void setMainBundlePath(const std::filesystem::path& dir);
    // The bundle at that directory, or nothing when it is not a directory.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::filesystem::path& dir);

    explicit NSBundle(std::filesystem::path dir);

    const std::filesystem::path& bundlePath() const { return path_; }
    const std::filesystem::path& resourcePath() const { return path_; }
    // The Info.plist as read when the bundle was opened (an empty dictionary when it is missing
    // or damaged).
    const PropertyList& infoDictionary() const { return info_; }
    std::optional<PropertyList> objectForInfoDictionaryKey(const std::string& key) const;
    // The text at `key` of the Info.plist, or nothing when the key is missing or holds no text.
    std::optional<std::string> infoString(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;

    // `<bundle>/[subdirectory/]name[.type]`, when it exists (a file or a directory). An empty type
    // takes `name` as the whole file name.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                         const std::string& subdirectory = {}) const;
    std::optional<std::filesystem::path> URLForResource(const std::string& name, const std::string& extension,
                                                        const std::string& subdirectory = {}) const {
        return pathForResource(name, extension, subdirectory);
    }

    // The text of `key` in the string table `table` ("Localizable" when absent or empty), read from
    // the bundle's best localization for the device's preferred languages (".strings" and
    // ".stringsdict" together); a missing key gives `value` when that is not empty, else the key.
    // Defined in NSBundleLocalized.cpp.
    std::string localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                      const std::optional<std::string>& table) const;

private:
    std::filesystem::path path_;
    PropertyList info_;
};

}  // namespace foundation
