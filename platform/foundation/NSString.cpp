#include "platform/foundation/NSString.h"

#include <cstdio>
#include <cstring>

namespace foundation {

FormatArg::FormatArg(const NSNumber& n) : value_(n.has_value() ? n.stringValue() : std::string("(null)")) {
    switch (n.kind()) {
    case NSNumber::Kind::integer:
    case NSNumber::Kind::boolean: value_ = n.integerValue(); break;
    case NSNumber::Kind::real: value_ = n.doubleValue(); break;
    case NSNumber::Kind::absent: break;
    }
}

namespace {

std::string describe(const FormatArg::Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto u = std::get_if<uint64_t>(&v)) return std::to_string(*u);
    return NSNumber::withDouble(std::get<double>(v)).stringValue();
}

int64_t asSigned(const FormatArg::Value& v) {
    if (auto i = std::get_if<int64_t>(&v)) return *i;
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<int64_t>(*u);
    if (auto d = std::get_if<double>(&v)) return NSNumber::withDouble(*d).integerValue();
    return 0;
}

double asDouble(const FormatArg::Value& v) {
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<double>(*u);
    if (auto d = std::get_if<double>(&v)) return *d;
    return 0.0;
}

std::string pad(std::string s, const std::string& flags, int width) {
    if (width <= 0 || static_cast<int>(s.size()) >= width) return s;
    const std::string fill(static_cast<size_t>(width) - s.size(), ' ');
    return flags.find('-') != std::string::npos ? s + fill : fill + s;
}

template <typename T>
std::string cformat(const std::string& spec, T value) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string stringWithFormat(std::string_view f, std::vector<FormatArg> args) {
    std::string out;
    size_t next = 0;  // the next sequential argument
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const size_t start = i++;
        if (i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Positional index "N$".
        std::optional<size_t> position;
        {
            size_t j = i;
            size_t n = 0;
            while (j < f.size() && isDigit(f[j]) && n < 100000) n = n * 10 + static_cast<size_t>(f[j++] - '0');
            if (j > i && j < f.size() && f[j] == '$' && n > 0) {
                position = n - 1;
                i = j + 1;
            }
        }
        std::string flags;
        while (i < f.size() && std::strchr("-+ #0'", f[i])) {
            if (f[i] != '\'') flags += f[i];
            ++i;
        }
        int width = 0;
        while (i < f.size() && isDigit(f[i])) width = std::min(width * 10 + (f[i++] - '0'), 4096);
        int precision = -1;
        if (i < f.size() && f[i] == '.') {
            ++i;
            precision = 0;
            while (i < f.size() && isDigit(f[i])) precision = std::min(precision * 10 + (f[i++] - '0'), 512);
        }
        while (i < f.size() && std::strchr("hlqLzjt", f[i])) ++i;
        if (i >= f.size()) {
            out.append(f.substr(start));
            break;
        }
        const char conv = f[i++];
        const size_t index = position ? *position : next++;
        static const FormatArg::Value kNone = std::string();
        const FormatArg::Value& v = index < args.size() ? args[index].value() : kNone;
        const bool missing = index >= args.size();

        std::string spec(1, '%');
        spec += flags;
        if (width > 0) spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }
        switch (conv) {
        case '@':
        case 's':
        case 'S': {
            std::string text = missing ? std::string() : describe(v);
            if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(static_cast<size_t>(precision));
            out += pad(std::move(text), flags, width);
            break;
        }
        case 'd':
        case 'i':
            out += cformat(spec + "lld", static_cast<long long>(asSigned(v)));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            out += cformat(spec + "ll" + conv, static_cast<unsigned long long>(asSigned(v)));
            break;
        case 'c':
            out += pad(std::string(1, static_cast<char>(asSigned(v))), flags, width);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            out += cformat(spec + conv, asDouble(v));
            break;
        default:
            // Not a conversion we know: keep the text as written.
            out.append(f.substr(start, i - start));
            if (!position) --next;
            break;
        }
    }
    return out;
}

}  // namespace foundation
