#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/NSFileManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace foundation {

namespace {

std::mutex& writeMutex() {
    static std::mutex m;
    return m;
}

PropertyList::Dictionary load(const std::optional<std::filesystem::path>& path) {
    if (!path) return {};
    auto read = PropertyListSerialization::readFile(*path);
    if (!read.value || !read.value->isDictionary()) return {};
    return read.value->asDictionary();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

NSUserDefaults::NSUserDefaults(std::string suiteName) : suite_(std::move(suiteName)) {}

std::optional<std::filesystem::path> NSUserDefaults::plistPath() const {
    auto container = NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(suite_);
    if (!container) return std::nullopt;
    return *container / "Library" / "Preferences" / (suite_ + ".plist");
}

std::optional<PropertyList> NSUserDefaults::objectForKey(const std::string& key) const {
    auto all = load(plistPath());
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    return std::move(it->second);
}

PropertyList::Dictionary NSUserDefaults::dictionaryRepresentation() const { return load(plistPath()); }

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->isNumber()) return v->asBool();
    if (v->isString()) {
        const std::string s = lower(v->asString());
        if (s == "yes" || s == "true") return true;
        return std::strtoll(s.c_str(), nullptr, 10) != 0;
    }
    return false;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    // A number beyond the signed range is no integer: the absent value, not a clamped one.
    if (v->isNumber()) return v->integerValue().value_or(0);
    if (v->isString()) return NSNumber::withDouble(std::strtod(v->asString().c_str(), nullptr)).integerValue();
    return 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0.0;
    if (v->isNumber()) return v->asReal();
    if (v->isString()) return std::strtod(v->asString().c_str(), nullptr);
    return 0.0;
}

float NSUserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return std::nullopt;
    if (v->isString()) return v->asString();
    if (v->isUnsignedBeyondSignedRange()) return std::to_string(*v->unsignedIntegerValue());
    if (v->isNumber()) return v->numberValue().stringValue();
    return std::nullopt;
}

std::optional<PropertyList::Dictionary> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->isDictionary()) return std::nullopt;
    return v->asDictionary();
}

std::optional<PropertyList::Array> NSUserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->isArray()) return std::nullopt;
    return v->asArray();
}

void NSUserDefaults::setObject(const PropertyList& value, const std::string& key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    auto path = plistPath();
    if (!path) return;
    std::lock_guard lock(writeMutex());
    auto all = load(path);
    all[key] = value;
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    PropertyListSerialization::writeFile(*path, PropertyList(std::move(all)), PropertyListFormat::binary);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    auto path = plistPath();
    if (!path) return;
    std::lock_guard lock(writeMutex());
    auto all = load(path);
    if (all.erase(key) == 0) return;
    PropertyListSerialization::writeFile(*path, PropertyList(std::move(all)), PropertyListFormat::binary);
}

}  // namespace foundation
