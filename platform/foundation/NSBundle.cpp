/*
 * Opens a bundle directory by reading its Info.plist once, when the bundle is built, and answers
 * key lookups from that copy. Looking up or replacing the main bundle goes through the current
 * Environment. Resource paths are checked against the current file system on every call.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

NSBundle::NSBundle(fs::path dir) : path_(std::move(dir)) {
    auto read = PropertyListSerialization::readFile(path_ / "Info.plist");
    // A missing or unreadable plist, or one that is not a dictionary, leaves an empty dictionary,
    // so lookups find nothing instead of failing.
    if (read.value && read.value->isDictionary()) info_ = std::move(*read.value);
    else info_ = PropertyList(PropertyList::Dictionary{});
}

std::shared_ptr<NSBundle> NSBundle::mainBundle() { return Environment::current().mainBundle(); }

void NSBundle::setMainBundlePath(const fs::path& dir) {
    Environment::current().setMainBundle(std::make_shared<NSBundle>(dir));
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const fs::path& dir) {
    // A regular file or a missing path gives null.
    if (currentFileSystem()->status(dir).kind != FileStatus::Kind::directory) return nullptr;
    return std::make_shared<NSBundle>(dir);
}

std::optional<PropertyList> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    if (const PropertyList* v = info_.objectForKey(key)) return *v;
    return std::nullopt;
}

std::optional<std::string> NSBundle::infoString(const std::string& key) const {
    const PropertyList* v = info_.objectForKey(key);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

std::optional<std::string> NSBundle::bundleIdentifier() const { return infoString("CFBundleIdentifier"); }

std::optional<fs::path> NSBundle::pathForResource(const std::string& name, const std::string& type,
                                                  const std::string& subdirectory) const {
    // With both empty, the path would name the bundle directory itself.
    if (name.empty() && type.empty()) return std::nullopt;
    std::string file = name;
    // ("a", "png") and ("a", ".png") both give "a.png".
    if (!type.empty()) file += (type.front() == '.' ? "" : ".") + type;
    fs::path p = subdirectory.empty() ? path_ / file : path_ / subdirectory / file;
    if (!currentFileSystem()->status(p).exists()) return std::nullopt;
    return p;
}

}  // namespace foundation
