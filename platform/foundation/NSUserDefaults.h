// A user-defaults suite of an app group: a property list at
// `<container>/Library/Preferences/<suite>.plist`. Every read sees the file as it is at that moment,
// so a value the host app wrote a moment ago is seen, but the file is read only when it has
// changed: the suite keeps what it read with the file's identity (device, inode, size, change
// times), and a file changed so recently that its times cannot tell two versions apart is compared
// byte for byte before its values are used again. A suite in the binary form is read one key at a
// time, each when first asked for, from the parts of the file that key needs, so that unrelated
// data in a large suite costs next to nothing; a key whose own value is damaged reads as absent. Every write rewrites the file atomically. A suite
// whose container is unknown reads as empty and ignores writes. Any thread.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace foundation {

class NSUserDefaults {
public:
    explicit NSUserDefaults(std::string suiteName);

    const std::string& suiteName() const { return suite_; }
    // Where the suite lives, or nothing without a container.
    std::optional<std::filesystem::path> plistPath() const;

    std::optional<PropertyList> objectForKey(const std::string& key) const;
    // Numbers, and texts such as "YES", "true" or "1", read as true when not zero.
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // A text, or a number's decimal text; nothing for any other kind.
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<PropertyList::Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<PropertyList::Array> arrayForKey(const std::string& key) const;
    // Every key of the suite.
    PropertyList::Dictionary dictionaryRepresentation() const;

    void setObject(const PropertyList& value, const std::string& key);
    void setBool(bool value, const std::string& key) { setObject(PropertyList(value), key); }
    void setInteger(int64_t value, const std::string& key) { setObject(PropertyList(value), key); }
    void setFloat(float value, const std::string& key) { setObject(PropertyList(value), key); }
    void setDouble(double value, const std::string& key) { setObject(PropertyList(value), key); }
    void removeObjectForKey(const std::string& key);
    // Writes are immediate; kept for callers that ask for it.
    bool synchronize() const { return plistPath().has_value(); }

private:
    struct Snapshot;
    // What the file holds now, read again only when it changed; null without a file. Under mutex_.
    std::shared_ptr<Snapshot> current() const;
    void forgetValues() const;

    std::string suite_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<Snapshot> snapshot_;
};

}  // namespace foundation
