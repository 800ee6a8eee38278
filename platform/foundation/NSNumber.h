// An optional number, as the platform's number object that may be missing: nothing, an integer,
// a real or a boolean, kept exactly as it was received. Readers convert with the platform's rules
// (an absent number reads as 0 or false). A plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace foundation {

class NSNumber {
public:
    enum class Kind { absent, integer, real, boolean };

    NSNumber() = default;
    static NSNumber withInteger(int64_t v) { NSNumber n; n.value_ = v; return n; }
    static NSNumber withDouble(double v) { NSNumber n; n.value_ = v; return n; }
    static NSNumber withFloat(float v) { return withDouble(static_cast<double>(v)); }
    static NSNumber withBool(bool v) { NSNumber n; n.value_ = v; return n; }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool has_value() const { return value_.index() != 0; }
    explicit operator bool() const { return has_value(); }

    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    // Reals are truncated toward zero, as the platform does; out-of-range reals saturate.
    int64_t integerValue() const;
    int intValue() const { return static_cast<int>(integerValue()); }
    bool boolValue() const { return integerValue() != 0 || (kind() == Kind::real && doubleValue() != 0.0); }

    // The decimal text of the number: whole values without a decimal point, booleans as 1 and 0,
    // reals in the shortest form that reads back to the same value. Absent gives an empty text.
    std::string stringValue() const;

    bool operator==(const NSNumber& other) const = default;

private:
    std::variant<std::monostate, int64_t, double, bool> value_;
};

}  // namespace foundation
