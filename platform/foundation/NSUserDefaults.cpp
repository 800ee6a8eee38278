#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/NSFileManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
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

// What tells one version of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds since 1970
    bool operator==(const FileIdentity&) const = default;
};

int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// File times advance in steps (a few milliseconds, up to seconds on some file systems), so a file
// changed within this span of now may change again without its times moving.
constexpr int64_t kRacySpan = 2'000'000'000;

bool changedRecently(const FileIdentity& id) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::max(id.modified, id.changed) > nanoseconds(now) - kRacySpan;
}

PropertyList::Dictionary parse(const std::string& bytes) {
    auto read = PropertyListSerialization::propertyListWithData(bytes);
    if (!read.value || !read.value->isDictionary()) return {};
    return std::move(read.value->dictionary());
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

struct NSUserDefaults::Snapshot {
    std::filesystem::path path;
    FileIdentity identity;
    std::shared_ptr<const PropertyList::Dictionary> values;
    // The bytes the values came from, kept while the file's times cannot vouch for them.
    std::optional<std::string> bytes;
};

NSUserDefaults::NSUserDefaults(std::string suiteName) : suite_(std::move(suiteName)) {}

std::shared_ptr<const PropertyList::Dictionary> NSUserDefaults::values() const {
    static const auto empty = std::make_shared<const PropertyList::Dictionary>();
    const auto path = plistPath();
    if (!path) return empty;
    std::lock_guard lock(mutex_);
    const auto identity = identityOf(*path);
    if (!identity) {
        snapshot_.reset();
        return empty;
    }
    if (snapshot_ && snapshot_->path == *path && snapshot_->identity == *identity) {
        if (!snapshot_->bytes) return snapshot_->values;
        // Changed recently when it was read: the same bytes, or it is read again below.
        auto contents = readRegularFile(*path, PropertyListSerialization::kMaxFileBytes);
        if (contents.bytes && *contents.bytes == *snapshot_->bytes) {
            if (!changedRecently(*identity)) snapshot_->bytes.reset();
            return snapshot_->values;
        }
    }
    // The identity is taken before the read: a file replaced in between is read again next time.
    auto contents = readRegularFile(*path, PropertyListSerialization::kMaxFileBytes);
    if (!contents.bytes) {
        snapshot_.reset();
        return empty;
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->path = *path;
    snapshot->identity = *identity;
    snapshot->values = std::make_shared<const PropertyList::Dictionary>(parse(*contents.bytes));
    if (changedRecently(*identity)) snapshot->bytes = std::move(*contents.bytes);
    snapshot_ = std::move(snapshot);
    return snapshot_->values;
}

void NSUserDefaults::forgetValues() const {
    std::lock_guard lock(mutex_);
    snapshot_.reset();
}

std::optional<std::filesystem::path> NSUserDefaults::plistPath() const {
    auto container = NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(suite_);
    if (!container) return std::nullopt;
    return *container / "Library" / "Preferences" / (suite_ + ".plist");
}

std::optional<PropertyList> NSUserDefaults::objectForKey(const std::string& key) const {
    const auto all = values();
    auto it = all->find(key);
    if (it == all->end()) return std::nullopt;
    return it->second;
}

PropertyList::Dictionary NSUserDefaults::dictionaryRepresentation() const { return *values(); }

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
    forgetValues();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    auto path = plistPath();
    if (!path) return;
    std::lock_guard lock(writeMutex());
    auto all = load(path);
    if (all.erase(key) == 0) return;
    PropertyListSerialization::writeFile(*path, PropertyList(std::move(all)), PropertyListFormat::binary);
    forgetValues();
}

}  // namespace foundation
