// Files and the app group's shared container. The container of a group is
// `quorvane/app-groups/<group>/` in the user's data folder (userDataDirectory, FileSystem.h)
// unless the widget host's `--container` option names one: the environment's container override (Environment.h), which
// `setContainerOverride` changes. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class NSFileManager {
public:
    static NSFileManager& defaultManager();

    // The container directory of the group (not created here), or nothing when the group name is
    // empty or no home directory is known.
    std::optional<std::filesystem::path> containerURLForSecurityApplicationGroupIdentifier(
        const std::string& groupIdentifier) const;
    // Every group's container becomes `dir` (nothing: back to the default place).
    void setContainerOverride(std::optional<std::filesystem::path> dir);

    bool fileExistsAtPath(const std::filesystem::path& path, bool* isDirectory = nullptr) const;
    bool createDirectoryAtPath(const std::filesystem::path& path, bool withIntermediateDirectories,
                               std::string* error = nullptr) const;
    // Fails when the destination exists, as the platform does.
    bool copyItemAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string* error = nullptr) const;
    bool removeItemAtPath(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Names of the entries, sorted; nothing when the directory cannot be read.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::filesystem::path& path,
                                                                      std::string* error = nullptr) const;

private:
    NSFileManager() = default;
};

}  // namespace foundation
