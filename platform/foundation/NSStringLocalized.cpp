#include "platform/foundation/NSStringLocalized.h"

#include "platform/foundation/StringsDict.h"

#include <cmath>
#include <cstdint>

namespace foundation {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

double numericValue(const FormatArg& arg) {
    const auto& v = arg.value();
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<double>(*u);
    if (auto d = std::get_if<double>(&v)) return *d;
    return 0.0;
}

std::string formatWith(std::string_view format, const NSLocale& locale, const std::vector<FormatArg>& args,
                       int depth);

// One conversion, formatted alone by the plain formatter; real numbers get the locale's separator.
std::string convertOne(const std::string& spec, char conversion, const FormatArg* arg, const std::string& separator) {
    if (arg == nullptr) return {};  // a missing argument prints nothing
    std::string text = stringWithFormat(spec, std::vector<FormatArg>{*arg});
    const std::string_view reals = "fFeEgGaA";
    if (reals.find(conversion) != std::string_view::npos && separator != ".") {
        if (size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
    }
    return text;
}

std::string formatWith(std::string_view f, const NSLocale& locale, const std::vector<FormatArg>& args, int depth) {
    const std::string separator = locale.decimalSeparator();
    std::string out;
    size_t next = 0;  // the next sequential argument
    size_t i = 0;
    auto argAt = [&](size_t index) -> const FormatArg* { return index < args.size() ? &args[index] : nullptr; };
    while (i < f.size()) {
        char c = f[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        size_t start = i++;
        if (i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Positional index "N$".
        std::optional<size_t> position;
        size_t j = i;
        while (j < f.size() && isDigit(f[j])) ++j;
        if (j > i && j < f.size() && f[j] == '$') {
            size_t n = 0;
            for (size_t k = i; k < j; ++k) n = n > 100000 ? n : n * 10 + static_cast<size_t>(f[k] - '0');
            position = n - 1;  // "%0$" names no argument: the index wraps past the end
            i = j + 1;
        }
        if (f.substr(i, 2) == "#@") {
            size_t consumed = 0;
            auto slot = readPluralSlot(f.substr(i + 2), consumed);
            if (!slot) {
                out.append(f.substr(start, i - start));
                continue;
            }
            i += 2 + consumed;
            size_t index = position ? *position : next++;
            const FormatArg* arg = argAt(index);
            if (arg == nullptr || slot->language.empty() || depth > 0) continue;
            double value = numericValue(*arg);
            std::string variant = slot->variantFor(value, value == std::trunc(value));
            out += formatWith(variant, locale, {*arg}, depth + 1);
            continue;
        }
        std::string spec = "%";
        while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos) spec += f[i++];
        while (i < f.size() && isDigit(f[i])) spec += f[i++];
        if (i < f.size() && f[i] == '.') {
            spec += f[i++];
            while (i < f.size() && isDigit(f[i])) spec += f[i++];
        }
        while (i < f.size() && std::string_view("hlqLzjt").find(f[i]) != std::string_view::npos) spec += f[i++];
        if (i >= f.size()) {
            out.append(f.substr(start));
            break;
        }
        char conversion = f[i++];
        if (std::string_view("@dDiuUxXoOfFeEgGaAcCsSp").find(conversion) == std::string_view::npos) {
            out.append(f.substr(start, i - start));
            continue;
        }
        spec += conversion;
        size_t index = position ? *position : next++;
        out += convertOne(spec, conversion, argAt(index), separator);
    }
    return out;
}

}  // namespace

std::string stringWithFormat(std::string_view format, const NSLocale& locale, std::vector<FormatArg> args) {
    return formatWith(format, locale, args, 0);
}

std::string localizedStringWithFormat(std::string_view format, std::vector<FormatArg> args) {
    return formatWith(format, NSLocale::currentLocale(), args, 0);
}

}  // namespace foundation
