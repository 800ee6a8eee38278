// The property-list value: its kinds and typed reads.
#include "platform/foundation/PropertyList.h"

namespace foundation {

PropertyList PropertyList::fromNumber(const NSNumber& n) {
    switch (n.kind()) {
    case NSNumber::Kind::absent: return PropertyList();
    case NSNumber::Kind::integer: return PropertyList(n.integerValue());
    case NSNumber::Kind::real: return PropertyList(n.doubleValue());
    case NSNumber::Kind::boolean: return PropertyList(n.boolValue());
    }
    return PropertyList();
}

NSNumber PropertyList::numberValue() const {
    if (auto b = std::get_if<bool>(&value_)) return NSNumber::withBool(*b);
    if (auto i = std::get_if<int64_t>(&value_)) return NSNumber::withInteger(*i);
    if (auto d = std::get_if<double>(&value_)) return NSNumber::withDouble(*d);
    if (auto u = std::get_if<uint64_t>(&value_)) return NSNumber::withDouble(static_cast<double>(*u));
    return NSNumber();
}

std::optional<int64_t> PropertyList::integerValue() const {
    if (auto b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    if (auto i = std::get_if<int64_t>(&value_)) return *i;
    if (auto d = std::get_if<double>(&value_)) {
        // [-2^63, 2^63): the reals whose truncation a signed 64-bit integer holds.
        if (!(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<uint64_t> PropertyList::unsignedIntegerValue() const {
    if (auto u = std::get_if<uint64_t>(&value_)) return *u;
    if (auto i = std::get_if<int64_t>(&value_); i && *i >= 0) return static_cast<uint64_t>(*i);
    return std::nullopt;
}

const std::string& PropertyList::asString() const {
    static const std::string empty;
    auto s = std::get_if<std::string>(&value_);
    return s ? *s : empty;
}

const PropertyList::Data& PropertyList::asData() const {
    static const Data empty;
    auto d = std::get_if<Data>(&value_);
    return d ? *d : empty;
}

std::optional<NSDate> PropertyList::asDate() const {
    if (auto d = std::get_if<NSDate>(&value_)) return *d;
    return std::nullopt;
}

const PropertyList::Array& PropertyList::asArray() const {
    static const Array empty;
    auto a = std::get_if<Array>(&value_);
    return a ? *a : empty;
}

const PropertyList::Dictionary& PropertyList::asDictionary() const {
    static const Dictionary empty;
    auto d = std::get_if<Dictionary>(&value_);
    return d ? *d : empty;
}

std::optional<PropertyList::UID> PropertyList::asUID() const {
    if (auto u = std::get_if<UID>(&value_)) return *u;
    return std::nullopt;
}

const PropertyList* PropertyList::objectForKey(const std::string& key) const {
    auto d = std::get_if<Dictionary>(&value_);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

void PropertyList::setObject(const std::string& key, PropertyList value) {
    dictionary()[key] = std::move(value);
}

void PropertyList::removeObjectForKey(const std::string& key) {
    if (auto d = std::get_if<Dictionary>(&value_)) d->erase(key);
}

PropertyList::Array& PropertyList::array() {
    if (!isArray()) value_ = Array{};
    return std::get<Array>(value_);
}

PropertyList::Dictionary& PropertyList::dictionary() {
    if (!isDictionary()) value_ = Dictionary{};
    return std::get<Dictionary>(value_);
}

bool PropertyList::operator==(const PropertyList& other) const { return value_ == other.value_; }

}  // namespace foundation
