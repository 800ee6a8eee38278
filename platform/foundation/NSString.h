// printf-style formatting as the platform's string class does it: `%@` prints an object's
// description, `%d %i %u %ld %lld %g %f %.Nf %e %s %%`, flags and widths, positional
// arguments (`%1$@`), and the plural slots of texts from ".stringsdict" tables (FormatSpecifier.h).
// Decimal points are always "."; a missing argument prints nothing. Pure functions; any thread.
#pragma once

#include "platform/foundation/NSNumber.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace foundation {

// One argument of a format: a text (anything with a `description()` too), a signed or unsigned
// integer, or a real. An absent optional prints "(null)" for `%@`.
class FormatArg {
public:
    using Value = std::variant<std::string, int64_t, uint64_t, double>;

    FormatArg(const char* s) : value_(std::string(s ? s : "(null)")) {}
    FormatArg(std::string s) : value_(std::move(s)) {}
    FormatArg(std::string_view s) : value_(std::string(s)) {}
    FormatArg(bool b) : value_(int64_t{b ? 1 : 0}) {}
    template <std::signed_integral T>
    FormatArg(T v) : value_(static_cast<int64_t>(v)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    FormatArg(T v) : value_(static_cast<uint64_t>(v)) {}
    template <std::floating_point T>
    FormatArg(T v) : value_(static_cast<double>(v)) {}
    FormatArg(const NSNumber& n);
    template <typename T>
        requires requires(const T& t) {
            { t.description() } -> std::convertible_to<std::string>;
        }
    FormatArg(const T& object) : value_(std::string(object.description())) {}
    template <typename T>
        requires std::constructible_from<FormatArg, const T&>
    FormatArg(const std::optional<T>& v) : value_(v ? FormatArg(*v).value_ : Value(std::string("(null)"))) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};

std::string stringWithFormat(std::string_view format, std::vector<FormatArg> args);

template <typename... A>
    requires(std::constructible_from<FormatArg, A &&> && ...)
std::string stringWithFormat(std::string_view format, A&&... args) {
    return stringWithFormat(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
}

}  // namespace foundation
