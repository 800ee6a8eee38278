#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cstdlib>

namespace foundation {

namespace fs = std::filesystem;

namespace {
void setError(std::string* error, const std::string& what, const std::error_code& ec) {
    if (error) *error = what + ": " + ec.message();
}
}  // namespace

NSFileManager& NSFileManager::defaultManager() {
    static NSFileManager manager;
    return manager;
}

std::optional<fs::path> NSFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& group) const {
    if (group.empty() || group.find('/') != std::string::npos || group == "." || group == "..")
        return std::nullopt;
    if (auto dir = Environment::current().containerOverride()) return dir;
    const std::optional<fs::path> base = userDataDirectory();
    if (!base) return std::nullopt;
    return *base / "quorvane" / "app-groups" / group;
}

void NSFileManager::setContainerOverride(std::optional<fs::path> dir) {
    Environment::current().setContainerOverride(std::move(dir));
}

bool NSFileManager::fileExistsAtPath(const fs::path& path, bool* isDirectory) const {
    const FileStatus status = currentFileSystem()->status(path);
    if (!status.exists()) return false;
    if (isDirectory) *isDirectory = status.kind == FileStatus::Kind::directory;
    return true;
}

bool NSFileManager::createDirectoryAtPath(const fs::path& path, bool withIntermediateDirectories,
                                          std::string* error) const {
    std::error_code ec;
    if (withIntermediateDirectories) {
        fs::create_directories(path, ec);
        if (!ec && fs::is_directory(path, ec)) return true;
    } else if (fs::create_directory(path, ec)) {
        return true;
    }
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    setError(error, "cannot create directory " + path.string(), ec);
    return false;
}

bool NSFileManager::copyItemAtPath(const fs::path& from, const fs::path& to, std::string* error) const {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        setError(error, "cannot copy to " + to.string(), std::make_error_code(std::errc::file_exists));
        return false;
    }
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) {
        setError(error, "cannot copy " + from.string() + " to " + to.string(), ec);
        return false;
    }
    return true;
}

bool NSFileManager::removeItemAtPath(const fs::path& path, std::string* error) const {
    std::error_code ec;
    const auto removed = fs::remove_all(path, ec);
    if (ec || removed == 0) {
        setError(error, "cannot remove " + path.string(),
                 ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(const fs::path& path,
                                                                                 std::string* error) const {
    std::string why;
    const auto entries = currentFileSystem()->listFolder(path, &why);
    if (!entries) {
        if (error) *error = why;
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const FolderEntry& entry : *entries) names.push_back(entry.path.filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace foundation
