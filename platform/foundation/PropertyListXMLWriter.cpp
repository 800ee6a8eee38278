// The XML form of property lists, written as the platform writes it: tab-indented, keys in order.
#include "platform/foundation/PropertyListFormats.h"

#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace foundation::propertylist {

namespace {

// Text as XML 1.0 can carry it. The characters that XML has no way to hold at all (C0 controls
// other than tab and line breaks, U+FFFE, U+FFFF) become U+FFFD, so that whatever is written can
// be read back.
std::string xmlCharacters(const std::string& raw) {
    std::string s = validUTF8(raw);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";
        } else if (c == '\xEF' && i + 2 < s.size() && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The markup characters escaped, and a carriage return as a character reference (a parser turns a
// bare one into a line feed).
void escapeXML(const std::string& text, std::string& out) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

std::string base64(const PropertyList::Data& d) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < d.size(); i += 3) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i + 2];
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += tbl[v & 63];
    }
    if (i + 1 == d.size()) {
        const uint32_t v = uint32_t(d[i]) << 16;
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == d.size()) {
        const uint32_t v = (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8);
        out += tbl[v >> 18];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    return NSNumber::withDouble(d).stringValue();
}

// Whole seconds, as the platform writes them; a year outside what the reader takes is an error
// rather than a date that would not read back.
std::optional<std::string> xmlDateText(const NSDate& date) {
    const double t = std::floor(date.timeIntervalSinceReferenceDate());
    if (!std::isfinite(t) || std::fabs(t) > 3e13) return std::nullopt;
    const int64_t unix = static_cast<int64_t>(t) + kUnixToReference;
    int64_t days = unix / 86400, rem = unix % 86400;
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    if (year <= -1000000 || year >= 1000000) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%04lld-%02u-%02uT%02u:%02u:%02uZ", year < 0 ? "-" : "",
                  static_cast<long long>(year < 0 ? -year : year), month, day, static_cast<unsigned>(rem / 3600),
                  static_cast<unsigned>(rem / 60 % 60), static_cast<unsigned>(rem % 60));
    return std::string(buf);
}

std::string integerText(const PropertyList& v) {
    if (auto u = v.unsignedIntegerValue()) return std::to_string(*u);
    return std::to_string(*v.integerValue());
}

bool writeXML(const PropertyList& v, int indent, std::string& out, std::string& error) {
    if (indent > kMaxDepth) {
        error = "property list nested too deeply";
        return false;
    }
    const std::string tabs(static_cast<size_t>(indent), '\t');
    using T = PropertyList::Type;
    switch (v.type()) {
    case T::null: error = "a property list cannot hold a null value"; return false;
    case T::boolean: out += tabs + (v.asBool() ? "<true/>\n" : "<false/>\n"); return true;
    case T::integer: out += tabs + "<integer>" + integerText(v) + "</integer>\n"; return true;
    case T::real: out += tabs + "<real>" + realText(v.asReal()) + "</real>\n"; return true;
    case T::string:
        out += tabs + "<string>";
        escapeXML(xmlCharacters(v.asString()), out);
        out += "</string>\n";
        return true;
    case T::data: out += tabs + "<data>" + base64(v.asData()) + "</data>\n"; return true;
    case T::uid:
        out += tabs + "<dict>\n" + tabs + "\t<key>CF$UID</key>\n" + tabs + "\t<integer>" +
               std::to_string(v.asUID()->value) + "</integer>\n" + tabs + "</dict>\n";
        return true;
    case T::date: {
        auto text = xmlDateText(*v.asDate());
        if (!text) {
            error = "date out of range";
            return false;
        }
        out += tabs + "<date>" + *text + "</date>\n";
        return true;
    }
    case T::array:
        if (v.asArray().empty()) {
            out += tabs + "<array/>\n";
            return true;
        }
        out += tabs + "<array>\n";
        for (const auto& item : v.asArray())
            if (!writeXML(item, indent + 1, out, error)) return false;
        out += tabs + "</array>\n";
        return true;
    case T::dictionary: {
        if (v.asDictionary().empty()) {
            out += tabs + "<dict/>\n";
            return true;
        }
        // In the order of the keys as they will read back, which the replacements above may change.
        std::vector<std::pair<std::string, const PropertyList*>> members;
        members.reserve(v.asDictionary().size());
        for (const auto& [key, item] : v.asDictionary()) members.emplace_back(xmlCharacters(key), &item);
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        out += tabs + "<dict>\n";
        for (size_t i = 0; i < members.size(); ++i) {
            // Keys that become equal are written once, with the value a reader would keep.
            if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
            const auto& [key, item] = members[i];
            out += tabs + "\t<key>";
            escapeXML(key, out);
            out += "</key>\n";
            if (!writeXML(*item, indent + 1, out, error)) return false;
        }
        out += tabs + "</dict>\n";
        return true;
    }
    }
    return false;
}

}  // namespace

std::optional<std::string> writeXMLPropertyList(const PropertyList& value, std::string& error) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!writeXML(value, 0, text, error)) return std::nullopt;
    return text + "</plist>\n";
}

}  // namespace foundation::propertylist
