/*
 * Reads a printf-style format piece by piece and fills it with arguments. FormatTokenizer::next
 * moves a cursor through the format and sorts each piece into plain text, "%%", a conversion, a
 * plural slot or verbatim text. appendFormatted takes those pieces and turns each argument into
 * text through convert, which builds a C conversion for snprintf for numbers and writes strings
 * and characters itself. A plural slot recurses into the variant that the plural rules choose,
 * passing the argument cursor down to it. formatWithArguments first separates the plural rules
 * from the encoded format and then fills the rest at depth 0.
 */
#include "platform/foundation/FormatSpecifier.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

namespace foundation {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A NUL character never matches, whatever the set holds.
bool isOneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Only these characters end a conversion; any other character after the flags, width, precision
// and length turns the piece into verbatim text.
constexpr std::string_view kConversions = "@sSdDiuUxXoOcCpfFeEgGaA";
constexpr std::string_view kReals = "fFeEgGaA";

}  // namespace

bool FormatTokenizer::next(FormatSpecifier& piece) {
    // The caller reuses one piece, so every field is reset; a position or flags from the previous
    // piece would otherwise carry over.
    piece = FormatSpecifier{};
    if (i_ >= f_.size()) return false;
    const size_t start = i_;
    if (f_[i_] != '%') {
        // When no '%' follows, find returns npos and the text runs to the end. For example, "ab%d"
        // read from 0 stops at 2 with the source "ab".
        i_ = std::min(f_.find('%', i_), f_.size());
        piece.source = f_.substr(start, i_ - start);
        return true;
    }
    ++i_;
    auto verbatim = [&] {
        piece.kind = FormatSpecifier::Kind::verbatim;
        piece.source = f_.substr(start, i_ - start);
        return true;
    };
    if (i_ < f_.size() && f_[i_] == '%') {
        ++i_;
        piece.kind = FormatSpecifier::Kind::percent;
        piece.source = f_.substr(start, 2);
        return true;
    }
    // "N$": which argument, counted from 1.
    {
        // The index is capped at 1000000 so it cannot overflow. When no '$' follows the digits, i_
        // is not moved and the same digits are read again as the width: "%2$d" gives position 1,
        // while "%12d" gives width 12.
        size_t j = i_, n = 0;
        while (j < f_.size() && isDigit(f_[j])) n = std::min<size_t>(n * 10 + static_cast<size_t>(f_[j++] - '0'), 1000000);
        if (j > i_ && j < f_.size() && f_[j] == '$') {
            // appendFormatted skips such a piece without taking an argument.
            if (n == 0) piece.positionNamesNothing = true;
            else piece.position = n - 1;
            i_ = j + 1;
        }
    }
    // The apostrophe is consumed but never stored, so snprintf never sees it.
    while (i_ < f_.size() && isOneOf(f_[i_], "-+ #0'")) {
        if (f_[i_] != '\'') piece.flags += f_[i_];
        ++i_;
    }
    if (i_ < f_.size() && isDigit(f_[i_])) {
        // The width is capped at 4096 and the precision at 512, which keeps snprintf output
        // bounded. A '.' with no digits gives precision 0, as in printf.
        piece.width = 0;
        while (i_ < f_.size() && isDigit(f_[i_])) piece.width = std::min(piece.width * 10 + (f_[i_++] - '0'), 4096);
    }
    if (i_ < f_.size() && f_[i_] == '.') {
        ++i_;
        piece.precision = 0;
        while (i_ < f_.size() && isDigit(f_[i_]))
            piece.precision = std::min(piece.precision * 10 + (f_[i_++] - '0'), 512);
    }
    // A plural slot: "#@name@", its '#' read with the flags unless a width or precision came first.
    const size_t hash = piece.flags.find('#');
    // In "%#@n@" the flag loop has already taken the '#', so it is removed from the flags. In
    // "%5#@n@" the width came first and the '#' is still ahead, so it is skipped here.
    const bool slot = f_.substr(i_, 2) == "#@" || (hash != std::string::npos && f_.substr(i_, 1) == "@");
    if (slot) {
        if (f_[i_] == '#') ++i_;
        else piece.flags.erase(hash, 1);
        // i_ is at the opening '@', so "%#@nights@" gives the variable "nights".
        const size_t close = f_.find('@', i_ + 1);
        if (close == std::string_view::npos) return verbatim();  // no closing "@": the rest is plain text
        piece.kind = FormatSpecifier::Kind::pluralSlot;
        piece.variable = f_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        piece.source = f_.substr(start, i_ - start);
        return true;
    }
    while (i_ < f_.size() && isOneOf(f_[i_], "hlqLzjt")) piece.length += f_[i_++];
    // A format that ends after the '%', such as "50%", keeps the '%' as text.
    if (i_ >= f_.size()) return verbatim();
    const char conversion = f_[i_++];
    // The unknown character has already been consumed, so "%k" is printed as "%k".
    if (!isOneOf(conversion, kConversions)) return verbatim();
    piece.kind = FormatSpecifier::Kind::conversion;
    piece.conversion = conversion;
    piece.source = f_.substr(start, i_ - start);
    return true;
}

namespace {

std::string describe(const FormatArg::Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto u = std::get_if<uint64_t>(&v)) return std::to_string(*u);
    return NSNumber::withDouble(std::get<double>(v)).stringValue();
}

// A uint64_t above INT64_MAX wraps to a negative value, and the unsigned casts in convert restore
// it bit for bit. A string gives 0.
int64_t asSigned(const FormatArg::Value& v) {
    if (auto i = std::get_if<int64_t>(&v)) return *i;
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<int64_t>(*u);
    if (auto d = std::get_if<double>(&v)) return NSNumber::withDouble(*d).integerValue();
    return 0;
}

// A string gives 0.0.
double asDouble(const FormatArg::Value& v) {
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<double>(*u);
    if (auto d = std::get_if<double>(&v)) return *d;
    return 0.0;
}

// The width counts bytes, and only the '-' flag matters. For example, "ab" with width 4 gives "
// ab", and with '-' it gives "ab  ".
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

// At most `count` characters of a text, never cutting one in half.
std::string firstCharacters(std::string text, size_t count) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size() && seen < count; ++seen) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    text.resize(at);
    return text;
}

std::string convert(const FormatSpecifier& p, const FormatArg::Value& v, std::string_view decimalSeparator) {
    // For example, flags "-", width 5 and precision 2 give "%-5.2", to which the conversion's
    // letters are appended.
    std::string spec(1, '%');
    spec += p.flags;
    if (p.width > 0) spec += std::to_string(p.width);
    if (p.precision >= 0) spec += '.' + std::to_string(p.precision);
    switch (p.conversion) {
    case '@':
    case 's':
    case 'S': {
        std::string text = validUTF8(describe(v));
        // Precision limits the text's characters rather than its bytes, and the cut comes before
        // the padding.
        if (p.precision >= 0) text = firstCharacters(std::move(text), static_cast<size_t>(p.precision));
        return pad(std::move(text), p.flags, p.width);
    }
    case 'd':
    case 'D':
    case 'i': return cformat(spec + "lld", static_cast<long long>(asSigned(v)));
    case 'u':
    case 'U': return cformat(spec + "llu", static_cast<unsigned long long>(asSigned(v)));
    case 'x':
    case 'X':
    case 'o': return cformat(spec + "ll" + p.conversion, static_cast<unsigned long long>(asSigned(v)));
    case 'O': return cformat(spec + "llo", static_cast<unsigned long long>(asSigned(v)));
    // The '#' adds the "0x" prefix to every nonzero value.
    case 'p': return cformat(spec + "#llx", static_cast<unsigned long long>(asSigned(v)));
    case 'c':
    case 'C': {
        // A character by its code (a byte for %c, a UTF-16 unit for %C), as UTF-8.
        const auto code = static_cast<uint64_t>(asSigned(v)) & (p.conversion == 'c' ? 0xFFu : 0xFFFFu);
        std::string text;
        if (code != 0) appendUTF8(text, static_cast<uint32_t>(code));
        return pad(std::move(text), p.flags, p.width);
    }
    default: {
        std::string text = cformat(spec + p.conversion, asDouble(v));
        // Only the first '.' is replaced, so "3.50" with "," becomes "3,50".
        if (decimalSeparator != "." && kReals.find(p.conversion) != std::string_view::npos) {
            if (size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, decimalSeparator);
        }
        return text;
    }
    }
}

// What stays the same at every level of nesting; it refers to the caller's arguments and lives
// only for one call.
struct Filling {
    const std::vector<FormatArg>& args;
    std::string_view separator;
    const PluralRules* rules;
};

// `next` is the shared cursor for conversions without a position; `depth` counts the plural
// variants that are open.
void appendFormatted(std::string_view format, const Filling& fill, size_t& next, std::string& out, int depth) {
    FormatTokenizer tokens(format);
    FormatSpecifier p;
    while (tokens.next(p)) {
        switch (p.kind) {
        case FormatSpecifier::Kind::text:
        case FormatSpecifier::Kind::verbatim: out += p.source; break;
        case FormatSpecifier::Kind::percent: out += '%'; break;
        case FormatSpecifier::Kind::conversion: {
            if (p.positionNamesNothing) break;
            // A positioned conversion leaves `next` alone, so "%2$d %d" prints args[1] and then
            // args[0].
            const size_t index = p.position ? *p.position : next++;
            // An argument that is missing prints nothing, but the cursor has still moved on.
            if (index < fill.args.size()) out += convert(p, fill.args[index].value(), fill.separator);
            break;
        }
        case FormatSpecifier::Kind::pluralSlot: {
            if (p.positionNamesNothing) break;
            const size_t index = p.position ? *p.position : next++;
            // The argument has already been taken, so without rules, or when too deep, the slot
            // simply prints nothing.
            if (index >= fill.args.size() || fill.rules == nullptr || depth >= kMaxPluralNesting) break;
            const double value = asDouble(fill.args[index].value());
            // The last argument says whether the number is whole; 1.5 gives false.
            const auto variant = fill.rules->variantFor(std::string(p.variable), value, value == std::trunc(value));
            if (!variant) break;
            // The cursor starts at the slot's own index rather than the one after it, so the
            // variant's first unpositioned conversion prints the slot's number.
            size_t variantNext = index;
            appendFormatted(*variant, fill, variantNext, out, depth + 1);
            // The arguments that the variant went on to use belong to it, not to what follows.
            if (!p.position) next = std::max(next, variantNext);
            break;
        }
        }
    }
}

}  // namespace

std::string formatWithArguments(std::string_view format, const std::vector<FormatArg>& args,
                                std::string_view decimalSeparator) {
    std::string_view text;
    // The rules live in this frame, so the pointer in Filling stays valid for the whole fill.
    const std::optional<PluralRules> rules = readPluralRules(format, text);
    std::string out;
    size_t next = 0;
    appendFormatted(text, Filling{args, decimalSeparator, rules ? &*rules : nullptr}, next, out, 0);
    return out;
}

}  // namespace foundation
