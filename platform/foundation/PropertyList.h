// Property lists: the value tree (booleans, integers from -2^63 to 2^64-1, reals, strings, data,
// dates, arrays, dictionaries ordered by key, and the object references of keyed archives) and their files, read in XML (UTF-8, UTF-16 or UTF-32) or
// binary form and written atomically. Reading never throws and never trusts its input: malformed,
// truncated or empty data gives nothing and an error text, every string read is valid UTF-8, and
// what a read builds stays in proportion to the bytes it was given. Values are plain; any thread.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace foundation {

class PropertyList {
public:
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;
    using Data = std::vector<uint8_t>;
    // A keyed archive's reference to one of its objects (its index in "$objects"). It is no
    // number: the number readers see the wrong kind. The binary form has a type of its own for
    // it; the XML form writes it as the dictionary {"CF$UID": <integer>}, which reads back as one.
    struct UID {
        uint64_t value = 0;
        bool operator==(const UID&) const = default;
    };
    enum class Type { null, boolean, integer, real, string, data, date, array, dictionary, uid };

    PropertyList() = default;
    PropertyList(bool v) : value_(v) {}
    // An unsigned value above 2^63-1 stays unsigned; every other integer is kept as a signed one.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PropertyList(T v) {
        if constexpr (std::is_unsigned_v<T>) {
            if (static_cast<uint64_t>(v) > static_cast<uint64_t>(INT64_MAX)) {
                value_ = static_cast<uint64_t>(v);
                return;
            }
        }
        value_ = static_cast<int64_t>(v);
    }
    PropertyList(double v) : value_(v) {}
    PropertyList(float v) : value_(static_cast<double>(v)) {}
    PropertyList(const char* v) : value_(std::string(v)) {}
    PropertyList(std::string v) : value_(std::move(v)) {}
    PropertyList(std::string_view v) : value_(std::string(v)) {}
    PropertyList(Data v) : value_(std::move(v)) {}
    PropertyList(NSDate v) : value_(v) {}
    PropertyList(Array v) : value_(std::move(v)) {}
    PropertyList(Dictionary v) : value_(std::move(v)) {}
    PropertyList(UID v) : value_(v) {}
    // A number as a property list: absent gives null, a boolean a boolean, and so on.
    static PropertyList fromNumber(const NSNumber& n);

    Type type() const {
        return std::holds_alternative<uint64_t>(value_) ? Type::integer : static_cast<Type>(value_.index());
    }
    bool isNull() const { return type() == Type::null; }
    bool isBoolean() const { return type() == Type::boolean; }
    bool isInteger() const { return type() == Type::integer; }
    bool isReal() const { return type() == Type::real; }
    // Booleans, integers and reals: what the platform calls a number.
    bool isNumber() const { return isBoolean() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::string; }
    bool isData() const { return type() == Type::data; }
    bool isDate() const { return type() == Type::date; }
    bool isArray() const { return type() == Type::array; }
    bool isDictionary() const { return type() == Type::dictionary; }
    bool isUID() const { return type() == Type::uid; }

    // Typed reads; the wrong kind gives the empty value (false, 0, "", an empty list...).
    bool asBool() const { return numberValue().boolValue(); }
    int64_t asInteger() const { return numberValue().integerValue(); }
    double asReal() const { return numberValue().doubleValue(); }
    // The number of a boolean, integer or real; absent for every other kind. An integer above
    // 2^63-1 becomes the nearest real, which is what a reader of a real wants from it.
    NSNumber numberValue() const;
    // The number as a signed 64-bit integer, for readers that want one: a boolean as 0 or 1, an
    // integer in that range, a real truncated toward zero. Nothing for an integer above 2^63-1, a
    // real outside the range or not a number, and every other kind: for such a reader the value
    // is of the wrong kind, not a number to be clamped or wrapped.
    std::optional<int64_t> integerValue() const;
    // An integer above 2^63-1 (both file forms can hold up to 2^64-1).
    bool isUnsignedBeyondSignedRange() const { return std::holds_alternative<uint64_t>(value_); }
    // The integer as an unsigned 64-bit number: nothing for a negative integer or another kind.
    std::optional<uint64_t> unsignedIntegerValue() const;
    const std::string& asString() const;
    const Data& asData() const;
    std::optional<NSDate> asDate() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;
    std::optional<UID> asUID() const;

    // Dictionary access: the member of that key, or nothing (also when this is not a dictionary).
    const PropertyList* objectForKey(const std::string& key) const;
    // Sets a member (a non-dictionary becomes an empty dictionary first).
    void setObject(const std::string& key, PropertyList value);
    void removeObjectForKey(const std::string& key);
    // Mutable access to the list and dictionary (converting this value when of another kind).
    Array& array();
    Dictionary& dictionary();

    bool operator==(const PropertyList& other) const;

private:
    // The alternatives follow `Type` in order; an integer above 2^63-1 is the last one, so that
    // each integer has one form and equal values compare equal.
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, NSDate, Array, Dictionary, UID, uint64_t>
        value_;
};

enum class PropertyListFormat { xml, binary };

struct PropertyListReadResult {
    std::optional<PropertyList> value;
    std::string error;  // why nothing was read
    std::optional<PropertyListFormat> format;
    explicit operator bool() const { return value.has_value(); }
};

class PropertyListSerialization {
public:
    // 8 MiB: a settings file, a defaults suite or an Info.plist is a few kilobytes and the serving
    // catalogue some tens of them, so a property list file this large is not one of ours; refusing
    // it keeps a link to /dev/zero or a runaway file from reading until memory runs out.
    static constexpr size_t kMaxFileBytes = 8u << 20;

    static PropertyListReadResult propertyListWithData(std::string_view data);
    static PropertyListReadResult readFile(const std::filesystem::path& path);
    // The bytes of `value` in the format (nothing when the value holds a null, which no property
    // list can store).
    static std::optional<std::string> dataWithPropertyList(const PropertyList& value, PropertyListFormat format,
                                                           std::string* error = nullptr);
    // Replaces `path` whole (writeFileAtomically, FileSystem.h).
    static bool writeFile(const std::filesystem::path& path, const PropertyList& value,
                          PropertyListFormat format = PropertyListFormat::xml, std::string* error = nullptr);
};

}  // namespace foundation
