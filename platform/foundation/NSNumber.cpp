#include "platform/foundation/NSNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace foundation {

double NSNumber::doubleValue() const {
    switch (kind()) {
    case Kind::absent: return 0.0;
    case Kind::integer: return static_cast<double>(std::get<int64_t>(value_));
    case Kind::real: return std::get<double>(value_);
    case Kind::boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    }
    return 0.0;
}

int64_t NSNumber::integerValue() const {
    switch (kind()) {
    case Kind::absent: return 0;
    case Kind::integer: return std::get<int64_t>(value_);
    case Kind::boolean: return std::get<bool>(value_) ? 1 : 0;
    case Kind::real: {
        double d = std::get<double>(value_);
        if (std::isnan(d)) return 0;
        if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    }
    return 0;
}

std::string NSNumber::stringValue() const {
    switch (kind()) {
    case Kind::absent: return {};
    case Kind::integer: return std::to_string(std::get<int64_t>(value_));
    case Kind::boolean: return std::get<bool>(value_) ? "1" : "0";
    case Kind::real: {
        double d = std::get<double>(value_);
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, res.ptr);
    }
    }
    return {};
}

}  // namespace foundation
