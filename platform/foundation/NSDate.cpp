#include "platform/foundation/NSDate.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace foundation {

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

namespace {

struct Parts {
    int64_t year;
    unsigned month, day, hour, minute, second, millis;
};

bool split(double unixSeconds, Parts& p) {
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > 1e14) return false;
    const int64_t totalMs = std::llround(unixSeconds * 1000.0);
    int64_t secs = totalMs / 1000;
    int64_t ms = totalMs % 1000;
    if (ms < 0) { ms += 1000; secs -= 1; }
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    if (rem < 0) { rem += 86400; days -= 1; }
    civilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<unsigned>(rem / 3600);
    p.minute = static_cast<unsigned>(rem / 60 % 60);
    p.second = static_cast<unsigned>(rem % 60);
    p.millis = static_cast<unsigned>(ms);
    return true;
}

bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::string NSDate::iso8601() const {
    Parts p{};
    if (!split(timeIntervalSince1970(), p)) return {};
    char buf[64];
    if (p.millis == 0) {
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(p.year),
                      p.month, p.day, p.hour, p.minute, p.second);
    } else {
        char frac[16];
        std::snprintf(frac, sizeof frac, "%03u", p.millis);
        std::string f(frac);
        while (!f.empty() && f.back() == '0') f.pop_back();
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02u.%sZ", static_cast<long long>(p.year),
                      p.month, p.day, p.hour, p.minute, p.second, f.c_str());
    }
    return buf;
}

std::string NSDate::description() const {
    Parts p{};
    if (!split(std::floor(timeIntervalSince1970()), p)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02u:%02u:%02u +0000", static_cast<long long>(p.year), p.month,
                  p.day, p.hour, p.minute, p.second);
    return buf;
}

std::optional<NSDate> NSDate::fromISO8601(std::string_view s) {
    int y, mo, d, h, mi, sec = 0;
    if (!digits(s, 0, 4, y) || s.size() < 16 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2, h) ||
        s[13] != ':' || !digits(s, 14, 2, mi))
        return std::nullopt;
    size_t pos = 16;
    double fraction = 0.0;
    if (pos < s.size() && s[pos] == ':') {
        if (!digits(s, pos + 1, 2, sec)) return std::nullopt;
        pos += 3;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            double scale = 0.1;
            size_t start = pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                fraction += (s[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start) return std::nullopt;
        }
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    int offset = 0;
    if (pos >= s.size()) return std::nullopt;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '-' ? -1 : 1;
        int oh, om;
        if (!digits(s, pos + 1, 2, oh)) return std::nullopt;
        pos += 3;
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (!digits(s, pos, 2, om)) return std::nullopt;
        pos += 2;
        if (oh > 23 || om > 59) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    const int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // Reject dates such as February 30th instead of rolling them over.
    int64_t cy;
    unsigned cm, cd;
    civilFromDays(days, cy, cm, cd);
    if (cy != y || static_cast<int>(cm) != mo || static_cast<int>(cd) != d) return std::nullopt;
    const double unix = static_cast<double>(days * 86400 + h * 3600 + mi * 60 + sec - offset) + fraction;
    return dateWithTimeIntervalSince1970(unix);
}

}  // namespace foundation
