#include "platform/foundation/NSBundle.h"

#include <mutex>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {
std::mutex& mainMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<NSBundle>& mainSlot() {
    static std::shared_ptr<NSBundle> bundle;
    return bundle;
}
fs::path executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}
}  // namespace

NSBundle::NSBundle(fs::path dir) : path_(std::move(dir)) {
    auto read = PropertyListSerialization::readFile(path_ / "Info.plist");
    if (read.value && read.value->isDictionary()) info_ = std::move(*read.value);
    else info_ = PropertyList(PropertyList::Dictionary{});
}

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    std::lock_guard lock(mainMutex());
    if (!mainSlot()) mainSlot() = std::make_shared<NSBundle>(executableDirectory());
    return mainSlot();
}

void NSBundle::setMainBundlePath(const fs::path& dir) {
    auto bundle = std::make_shared<NSBundle>(dir);
    std::lock_guard lock(mainMutex());
    mainSlot() = std::move(bundle);
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return nullptr;
    return std::make_shared<NSBundle>(dir);
}

std::optional<PropertyList> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    if (const PropertyList* v = info_.objectForKey(key)) return *v;
    return std::nullopt;
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    const PropertyList* v = info_.objectForKey("CFBundleIdentifier");
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

std::optional<fs::path> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                  const std::string& subdirectory) const {
    if (name.empty() && type.empty()) return std::nullopt;
    std::string file = name;
    if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
    fs::path p = subdirectory.empty() ? path_ / file : path_ / subdirectory / file;
    std::error_code ec;
    if (!fs::exists(p, ec)) return std::nullopt;
    return p;
}

}  // namespace foundation
