#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyListFormats.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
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
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds since 1970
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const FileStatus& st) {
    return FileIdentity{st.device, st.inode, st.size, st.modifiedNanoseconds, st.changedNanoseconds};
}

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    const FileStatus st = currentFileSystem()->status(path);
    if (!st.regular()) return std::nullopt;
    return identityOf(st);
}

// File times advance in steps: with the kernel's clock tick (some milliseconds) where a file
// system keeps fractions of a second, by whole seconds (or two) where it keeps none. A file changed
// within a step of now may change again without its times moving.
bool changedRecently(const FileIdentity& id) {
    constexpr int64_t kSecond = 1'000'000'000;
    const bool wholeSeconds = id.modified % kSecond == 0 && id.changed % kSecond == 0;
    const int64_t span = wholeSeconds ? 2 * kSecond : kSecond / 20;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNanoseconds = static_cast<int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
    return std::max(id.modified, id.changed) > nowNanoseconds - span;
}

PropertyList::Dictionary parse(std::string_view bytes) {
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
    // The file as opened: a binary suite's parts are read from it as lookups need them.
    std::unique_ptr<FileBlocks> file;
    // Whether the file's times vouch for what was read: a file changed within the racy span is
    // read whole and compared byte for byte at each use until they do.
    bool vouched = false;
    // A suite in the binary form, as the platform writes them, is read one member at a time: a
    // few keys of a large suite cost no more than a small suite. An XML one is read whole.
    std::optional<propertylist::BinaryTopDictionary> binary;
    std::map<std::string, std::optional<PropertyList>, std::less<>> members;  // read so far
    std::optional<PropertyList::Dictionary> whole;

    std::string_view bytes() {
        file->load(0, file->view().size());
        return file->view();
    }
    std::optional<PropertyList> member(const std::string& key) {
        if (!binary) {
            const auto& all = everything();
            auto it = all.find(key);
            return it == all.end() ? std::nullopt : std::optional<PropertyList>(it->second);
        }
        auto it = members.find(key);
        if (it == members.end()) it = members.emplace(key, binary->objectForKey(key)).first;
        return it->second;
    }
    const PropertyList::Dictionary& everything() {
        if (!whole) {
            const std::string_view all = bytes();
            whole = file->failed() ? PropertyList::Dictionary{} : parse(all);
        }
        return *whole;
    }
};

NSUserDefaults::NSUserDefaults(std::string suiteName) : suite_(std::move(suiteName)) {}

std::shared_ptr<NSUserDefaults::Snapshot> NSUserDefaults::current() const {
    const auto path = plistPath();
    if (!path) return nullptr;
    const auto identity = identityOf(*path);
    if (!identity) {
        snapshot_.reset();
        return nullptr;
    }
    if (snapshot_ && snapshot_->path == *path && snapshot_->identity == *identity) {
        if (snapshot_->vouched) return snapshot_;
        auto contents = readRegularFile(*path, PropertyListSerialization::kMaxFileBytes);
        if (contents.bytes && *contents.bytes == snapshot_->bytes()) {
            snapshot_->vouched = !changedRecently(*identity);
            return snapshot_;
        }
    }
    std::string error;
    auto file = FileBlocks::open(*path, PropertyListSerialization::kMaxFileBytes, error);
    if (!file) {
        snapshot_.reset();
        return nullptr;
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->path = *path;
    // The identity of the file opened: one renamed over the path since is read next time.
    snapshot->identity = identityOf(file->status());
    snapshot->file = std::move(file);
    snapshot->vouched = !changedRecently(snapshot->identity);
    if (!snapshot->vouched) snapshot->bytes();  // kept whole, to compare with
    const std::string_view data = snapshot->file->view();
    snapshot->binary = propertylist::BinaryTopDictionary::open(data, error, snapshot->file.get());
    snapshot_ = std::move(snapshot);
    return snapshot_;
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
    std::lock_guard lock(mutex_);
    const auto snapshot = current();
    if (!snapshot) return std::nullopt;
    return snapshot->member(key);
}

PropertyList::Dictionary NSUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    const auto snapshot = current();
    if (!snapshot) return {};
    return snapshot->everything();
}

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
