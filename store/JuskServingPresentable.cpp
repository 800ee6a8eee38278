/*
 * Builds, reads and writes food servings whose numbers and texts are keyed by the member names of
 * kJSONFields. initWithJSONString reads one object and createServingsFromJSON reads an array. Each
 * first refuses a text above a size limit, then tries the one-pass TextReader. When that reader
 * gives up, each parses a document with JSONSerialization and fills the fields through
 * safeNumberForKey and safeStringForKey. Both paths convert values the same way. toDictionary and
 * the JSON writers go back through the same table, and failures are logged and answered with null
 * or empty results.
 */
#include "store/JuskServingPresentable.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSLog.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using foundation::NSLog;
using foundation::NSNumber;

// Each table row names a JSON member and exactly one target, either a number member or an optional
// text member, with the other pointer null. Readers and writers choose between them by testing
// `number`.
struct JuskServingPresentable::Field {
    const char* key;
    NSNumber JuskServingPresentable::*number;
    std::optional<std::string> JuskServingPresentable::*text;
};

// The JSON members in the order they are read.
const JuskServingPresentable::Field JuskServingPresentable::kJSONFields[31] = {
    {"calcium", &JuskServingPresentable::calcium_, nullptr},
    {"calories", &JuskServingPresentable::calories_, nullptr},
    {"carbohydrate", &JuskServingPresentable::carbohydrate_, nullptr},
    {"cholesterol", &JuskServingPresentable::cholesterol_, nullptr},
    {"fat", &JuskServingPresentable::fat_, nullptr},
    {"fiber", &JuskServingPresentable::fiber_, nullptr},
    {"serving_id", &JuskServingPresentable::identifier_, nullptr},
    {"iron", &JuskServingPresentable::iron_, nullptr},
    {"measurement_description", nullptr, &JuskServingPresentable::measurementDescription_},
    {"measurement_description_single", nullptr, &JuskServingPresentable::measurementDescriptionSingle_},
    {"measurement_description_few", nullptr, &JuskServingPresentable::measurementDescriptionFew_},
    {"measurement_description_other", nullptr, &JuskServingPresentable::measurementDescriptionOther_},
    {"measurement_description_extra", nullptr, &JuskServingPresentable::measurementDescriptionExtra_},
    {"metric_serving_amount", &JuskServingPresentable::metricServingAmount_, nullptr},
    {"metric_serving_unit", nullptr, &JuskServingPresentable::metricServingUnit_},
    {"monounsaturated_fat", &JuskServingPresentable::monounsaturatedFat_, nullptr},
    {"number_of_units", &JuskServingPresentable::numberOfUnits_, nullptr},
    {"polyunsaturated_fat", &JuskServingPresentable::polyunsaturatedFat_, nullptr},
    {"potassium", &JuskServingPresentable::potassium_, nullptr},
    {"protein", &JuskServingPresentable::protein_, nullptr},
    {"saturated_fat", &JuskServingPresentable::saturatedFat_, nullptr},
    {"serving_description", nullptr, &JuskServingPresentable::servingDescription_},
    {"sodium", &JuskServingPresentable::sodium_, nullptr},
    {"sugar", &JuskServingPresentable::sugar_, nullptr},
    {"trans_fat", &JuskServingPresentable::transFat_, nullptr},
    {"vitamin_a", &JuskServingPresentable::vitaminA_, nullptr},
    {"vitamin_c", &JuskServingPresentable::vitaminC_, nullptr},
    {"vitamin_d", &JuskServingPresentable::vitaminD_, nullptr},
    {"sugar_alcohols", &JuskServingPresentable::sugarAlcohols_, nullptr},
    {"added_sugar", &JuskServingPresentable::addedSugar_, nullptr},
    {"order_id", &JuskServingPresentable::orderID_, nullptr},
};

namespace {

// ASCII digits only, whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of a text, as the platform's text-to-double reading takes it:
// white space skipped, optional sign, digits with "." and an optional exponent; 0 when the text
// does not start with a number. Too large a value gives an infinity, too small a zero.
double leadingDouble(std::string_view s) {
    size_t i = 0;
    // Skips the six C white-space characters, two more than JSON's skipSpace below.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
        ++i;
    const size_t start = i;
    bool negative = false;
    // The sign is kept apart because the out-of-range path below rebuilds the result from
    // magnitudes.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t intStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    const size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < s.size() && s[i] == '.') {
        fracStart = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        fracEnd = i;
    }
    // With no digit on either side of the point, "", ".", "-" and "abc" all give 0.
    if (intEnd == intStart && fracEnd == fracStart) return 0.0;
    long long exponent = 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        // An 'e' without digits is not part of the number: "2e" and "2e+" read as 2, because end
        // stays before the 'e'.
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) {
                // Accumulation stops once the exponent reaches 100000, which keeps it well within
                // long long.
                if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
                ++j;
            }
            if (expNegative) exponent = -exponent;
            end = j;
        }
    }
    // from_chars takes no leading "+".
    std::string_view number = s.substr(start, end - start);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0.0;
    // The slice holds only sign, digits, point and exponent, so from_chars never sees hex, inf or
    // nan forms: "0x1A" reads as 0.
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range: decide between overflow and underflow by the decimal magnitude.
        long long magnitude = std::numeric_limits<long long>::min();
        // The magnitude is the power of ten of the first nonzero digit. For example, "123e400"
        // gives 2, and 2 + 400 > 0 means infinity.
        for (size_t k = intStart; k < intEnd; ++k)
            if (s[k] != '0') { magnitude = static_cast<long long>(intEnd - k) - 1; break; }
        // With no nonzero integer digit, the fraction decides: "0.001e-400" gives -3, and -3 - 400
        // is not above 0, which means zero.
        if (magnitude == std::numeric_limits<long long>::min())
            for (size_t k = fracStart; k < fracEnd; ++k)
                if (s[k] != '0') { magnitude = -static_cast<long long>(k - fracStart) - 1; break; }
        // When all digits are zero, the result is a signed zero whatever the exponent.
        if (magnitude == std::numeric_limits<long long>::min()) return negative ? -0.0 : 0.0;
        const double v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        // The sign recorded at the start is applied again, so "-1e999" gives negative infinity.
        return negative ? -v : v;
    }
    // Any other conversion error gives 0, as a text with no number does.
    if (res.ec != std::errc()) return 0.0;
    return value;
}

// Callers test for a number or boolean first, since any other value would reach get<double>.
NSNumber numberOfJSON(const nlohmann::json& v) {
    if (v.is_boolean()) return NSNumber::withBool(v.get<bool>());
    // nlohmann counts unsigned values as integers too, so they are excluded here and handled
    // below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return NSNumber::withInteger(v.get<int64_t>());
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // Unsigned values up to INT64_MAX stay integers. Larger ones become doubles, so
        // 18446744073709551615 becomes about 1.8e19 and loses its low digits.
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return NSNumber::withInteger(static_cast<int64_t>(u));
        return NSNumber::withDouble(static_cast<double>(u));
    }
    return NSNumber::withDouble(v.get<double>());
}

// An absent number is written as JSON null, so the member is still present in the output.
nlohmann::json jsonOfNumber(const NSNumber& n) {
    switch (n.kind()) {
    case NSNumber::Kind::absent: return nullptr;
    case NSNumber::Kind::integer: return n.integerValue();
    case NSNumber::Kind::real: return n.doubleValue();
    case NSNumber::Kind::boolean: return n.boolValue();
    }
    // Reached only for a kind outside the four cases.
    return nullptr;
}

// Why a serving text was refused unread.
std::string tooLong(size_t size, size_t largest) {
    return "the text is " + std::to_string(size) + " bytes long, more than the " + std::to_string(largest) +
           " bytes of any real serving text";
}

}  // namespace

// Reads servings straight from their JSON text, without building a document first: the text as
// the host app writes it (one object, or an array of objects, whose members hold numbers, texts,
// booleans or null) is read in one pass into the fields, with the readers' rules of
// `safeNumberForKey` and `safeStringForKey`, and a member that appears twice counts with its last
// value, as in the document. Anything else (nested values, escaped code points, numbers of more
// than 18 digits or out of range, and every text that is not valid JSON) makes it give up, and the
// caller reads the text through the document instead, which gives the same servings or the same
// error.
class JuskServingPresentable::TextReader {
public:
    // Holds a view of the text, not a copy, so the text must outlive the reader. Each caller here
    // uses the reader within one expression.
    explicit TextReader(std::string_view text) : s_(text) {}

    // The whole text is one object.
    bool readObjectText(JuskServingPresentable& out) {
        skipSpace();
        if (!at('{') || !readObject(&out)) return false;
        skipSpace();
        // Anything but white space after the closing brace fails the read.
        return pos_ == s_.size();
    }

    // The whole text is an array of objects. Without `out` the text is only looked over.
    bool readArrayText(std::vector<Ptr>* out) {
        skipSpace();
        if (!consume('[')) return false;
        skipSpace();
        // "[]" is accepted and gives no servings.
        if (!consume(']')) {
            for (;;) {
                skipSpace();
                // Every element must be an object. An array holding null or a number fails here,
                // and the document path then keeps only its object elements.
                if (!at('{')) return false;
                if (!out) {
                    if (!readObject(nullptr)) return false;
                } else {
                    // Each element gets its own fresh serving, so members absent from one element
                    // are not carried over from the one before.
                    auto serving = std::make_shared<JuskServingPresentable>();
                    if (!readObject(serving.get())) return false;
                    out->push_back(std::move(serving));
                }
                skipSpace();
                // After a comma another object must follow, so "[{},]" fails at the object check
                // above.
                if (consume(',')) continue;
                if (consume(']')) break;
                return false;
            }
        }
        skipSpace();
        return pos_ == s_.size();
    }

private:
    // One member value, whose storage is reused for every member. Its contents are meaningful only
    // when the read was kept.
    struct Scalar {
        enum Kind { null, boolean, integer, real, text } kind = null;
        bool boolean_ = false;
        int64_t integer_ = 0;
        double real_ = 0;
        std::string text_;
        NSNumber number() const {
            switch (kind) {
            case boolean: return NSNumber::withBool(boolean_);
            case integer: return NSNumber::withInteger(integer_);
            case real: return NSNumber::withDouble(real_);
            default: return NSNumber();
            }
        }
    };

    // The field of a member name; the names are told apart by length first.
    static const Field* field(std::string_view key) {
        constexpr size_t kLongest = 32;
        // Built on first use as a local static: buckets of Field pointers indexed by key length.
        static const auto byLength = [] {
            std::array<std::vector<const Field*>, kLongest + 1> table;
            for (const Field& f : kJSONFields) table[std::string_view(f.key).size()].push_back(&f);
            return table;
        }();
        // Names longer than any bucket are unknown at once.
        if (key.size() > kLongest) return nullptr;
        // A 7-byte key, for example, is compared only with calcium and protein.
        for (const Field* f : byLength[key.size()])
            if (key == f->key) return f;
        return nullptr;
    }

    // Converts as the document path does. A text into a number field goes through leadingDouble
    // ("12 g" gives 12), and null into a number gives an empty NSNumber. A number or boolean into
    // a text field becomes its stringValue.
    static void assign(JuskServingPresentable& out, const Field& f, Scalar& v) {
        if (f.number) {
            out.*(f.number) = v.kind == Scalar::text ? NSNumber::withDouble(leadingDouble(v.text_)) : v.number();
        } else if (v.kind == Scalar::text) {
            // The text is moved out, and readString clears the buffer before the next string, so
            // each read starts empty.
            out.*(f.text) = std::move(v.text_);
        } else if (v.kind == Scalar::null) {
            out.*(f.text) = std::nullopt;
        } else {
            out.*(f.text) = v.number().stringValue();
        }
    }

    bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    bool consume(char c) {
        if (!at(c)) return false;
        ++pos_;
        return true;
    }
    // Only the four JSON white-space characters are skipped, so a form feed or vertical tab
    // between tokens fails the fast read.
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    bool readObject(JuskServingPresentable* out) {
        // Callers have checked at('{') before calling.
        ++pos_;  // '{'
        skipSpace();
        if (consume('}')) return true;
        for (;;) {
            skipSpace();
            // Keys are read into the shared key_ buffer only when the object is kept.
            if (!readString(out ? &key_ : nullptr)) return false;
            skipSpace();
            if (!consume(':')) return false;
            skipSpace();
            if (!readScalar(value_, out != nullptr)) return false;
            if (out) {
                // Unknown member names are skipped. A repeated known name assigns again, so its
                // last value stays.
                if (const Field* f = field(key_)) assign(*out, *f, value_);
            }
            skipSpace();
            if (consume(',')) continue;
            // A comma must be followed by another key, so a trailing comma fails at readString.
            return consume('}');
        }
    }

    // The bytes of one well-formed UTF-8 sequence starting at `i`, or 0.
    size_t utf8Sequence(size_t i) const {
        // Bytes past the end read as 0, so a sequence cut short by the end of the text fails.
        auto byte = [&](size_t k) { return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0u; };
        const unsigned c = byte(i);
        auto tail = [&](size_t k) { return byte(k) >= 0x80 && byte(k) <= 0xBF; };
        // Lead bytes 80 to C1 and above F4 fall through to 0, so overlong two-byte forms and stray
        // continuation bytes are refused.
        if (c >= 0xC2 && c <= 0xDF) return tail(i + 1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            // After E0 the second byte must be at least A0, which excludes overlong forms, and
            // after ED at most 9F, which excludes surrogates. For example, C3 A9 gives 2, while E0
            // 80 80 gives 0.
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            return byte(i + 1) >= lo && byte(i + 1) <= hi && tail(i + 2) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            // After F0 the second byte must be at least 90, and after F4 at most 8F, which keeps
            // code points within U+10FFFF.
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            return byte(i + 1) >= lo && byte(i + 1) <= hi && tail(i + 2) && tail(i + 3) ? 4 : 0;
        }
        return 0;
    }

    // Bytes that stand for themselves inside a JSON string: printable ASCII but the quote and the
    // backslash. Everything else needs a closer look.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> t{};
        // Bytes 0x80 and above stay false, which sends them to the UTF-8 check.
        for (int c = 0x20; c < 0x80; ++c) t[c] = c != '"' && c != '\\';
        return t;
    }();

    // One JSON string into `out`; without `out` it is only looked over.
    bool readString(std::string* out) {
        if (!consume('"')) return false;
        if (out) out->clear();
        const size_t size = s_.size();
        const char* const text = s_.data();
        // `run` marks the start of bytes not yet appended. Plain and multi-byte bytes are appended
        // in one chunk at the next quote or escape.
        size_t run = pos_;
        while (pos_ < size) {
            while (pos_ < size && kPlain[static_cast<unsigned char>(text[pos_])]) ++pos_;
            if (pos_ >= size) break;
            const unsigned char c = static_cast<unsigned char>(text[pos_]);
            if (c == '"') {
                if (out) out->append(text + run, pos_ - run);
                ++pos_;
                return true;
            }
            // Raw control bytes are invalid inside JSON strings.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const size_t n = utf8Sequence(pos_);
                if (n == 0) return false;
                pos_ += n;
                // run is not moved, so the sequence stays in the pending chunk.
                continue;
            }
            if (out) out->append(text + run, pos_ - run);
            // A backslash as the last byte leaves the string unterminated.
            if (++pos_ >= size) return false;
            char unescaped;
            switch (text[pos_]) {
            case '"': unescaped = '"'; break;
            case '\\': unescaped = '\\'; break;
            case '/': unescaped = '/'; break;
            case 'b': unescaped = '\b'; break;
            case 'f': unescaped = '\f'; break;
            case 'n': unescaped = '\n'; break;
            case 'r': unescaped = '\r'; break;
            case 't': unescaped = '\t'; break;
            default: return false;  // code points and anything unknown
            }
            if (out) *out += unescaped;
            // The pending chunk restarts after the escape.
            run = ++pos_;
        }
        // Reached when the text ends before the closing quote.
        return false;
    }

    bool literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "tru" fails the comparison.
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // One member value; without `keep` it is only looked over and `v` is left unspecified.
    bool readScalar(Scalar& v, bool keep) {
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '"') {
            v.kind = Scalar::text;
            return readString(keep ? &v.text_ : nullptr);
        }
        if (c == 't' || c == 'f') {
            v.kind = Scalar::boolean;
            v.boolean_ = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = Scalar::null;
            return literal("null");
        }
        // Anything but a string, literal or number ends here, including nested objects and arrays.
        // Those fail in readNumber and hand the text to the document path.
        return readNumber(v, keep);
    }

    bool readNumber(Scalar& v, bool keep) {
        const size_t start = pos_;
        const bool negative = consume('-');
        const size_t digitsStart = pos_;
        // Follows the JSON grammar: an optional '-', then a single 0 or a nonzero digit with more
        // digits. "01" stops after the 0 and then fails at the separator check, and "+1" and ".5"
        // fail here.
        if (consume('0')) {
        } else if (pos_ < s_.size() && s_[pos_] >= '1' && s_[pos_] <= '9') {
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        } else {
            return false;
        }
        const size_t digitsEnd = pos_;
        bool integral = true;
        if (consume('.')) {
            integral = false;
            // A point needs at least one digit after it, so "1." fails.
            if (pos_ >= s_.size() || !isDigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        const bool exponent = at('e') || at('E');
        if (exponent) {
            integral = false;
            ++pos_;
            if (at('+') || at('-')) ++pos_;
            // "1e" and "1e+" fail.
            if (pos_ >= s_.size() || !isDigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        if (integral) {
            // At most 18 digits keeps n below 10^18, within int64, so "1234567890123456789" goes
            // to the document path.
            if (digitsEnd - digitsStart > 18) return false;
            int64_t n = 0;
            for (size_t i = digitsStart; i < digitsEnd; ++i) n = n * 10 + (s_[i] - '0');
            v.kind = Scalar::integer;
            v.integer_ = negative ? -n : n;
            return true;
        }
        // A plain decimal of a few digits is always in range; only longer ones and exponents
        // need the conversion to tell.
        if (!keep && !exponent && pos_ - start <= 15) return true;
        double d = 0;
        // from_chars must take exactly the scanned characters. An out-of-range value such as 1e400
        // gives an error and fails the read.
        const auto res = std::from_chars(s_.data() + start, s_.data() + pos_, d);
        if (res.ec != std::errc() || res.ptr != s_.data() + pos_ || !std::isfinite(d)) return false;
        v.kind = Scalar::real;
        v.real_ = d;
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    // key_ and value_ are buffers reused across every member of every object.
    std::string key_;
    Scalar value_;
};

// A missing member, null, array or object gives an empty NSNumber. A string gives its leading
// decimal, so "12 g" is 12 and "abc" is 0, not empty.
NSNumber JuskServingPresentable::safeNumberForKey(const std::string& key, const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return NSNumber();
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return NSNumber();
    if (it->is_number() || it->is_boolean()) return numberOfJSON(*it);
    if (it->is_string()) return NSNumber::withDouble(leadingDouble(it->get_ref<const std::string&>()));
    return NSNumber();
}

// Strings are kept as they are, and numbers and booleans pass through numberOfJSON to their
// stringValue. Anything else gives nullopt.
std::optional<std::string> JuskServingPresentable::safeStringForKey(const std::string& key,
                                                                    const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return std::nullopt;
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return numberOfJSON(*it).stringValue();
    return std::nullopt;
}

// Every table field is assigned, so a member missing from the dictionary leaves an empty number or
// nullopt. A non-object dictionary gives a serving with every table field empty.
JuskServingPresentable::Ptr JuskServingPresentable::initWithDictionary(const nlohmann::json& dictionary) {
    auto s = std::make_shared<JuskServingPresentable>();
    for (const Field& f : kJSONFields) {
        if (f.number) (*s).*(f.number) = safeNumberForKey(f.key, dictionary);
        else (*s).*(f.text) = safeStringForKey(f.key, dictionary);
    }
    return s;
}

JuskServingPresentable::Ptr JuskServingPresentable::initWithJSONString(std::string_view text) {
    // The size check comes before any reading, so a too-long text is logged and nothing is parsed.
    if (text.size() > kLargestServingText) {
        NSLog("JSON parsing error: %@", tooLong(text.size(), kLargestServingText));
        return nullptr;
    }
    // The fresh object is scoped to the if. When the fast reader gives up midway, its partly
    // filled serving is dropped and the document path starts from a new one.
    if (auto s = std::make_shared<JuskServingPresentable>(); TextReader(text).readObjectText(*s)) return s;
    auto parsed = foundation::JSONSerialization::JSONObjectWithData(text);
    if (!parsed) {
        NSLog("JSON parsing error: %@", parsed.error);
        return nullptr;
    }
    // A valid array or scalar is still refused, because one serving must be one object.
    if (!parsed.object->is_object()) {
        NSLog("JSON parsing error: %@", "the JSON text is not an object");
        return nullptr;
    }
    return initWithDictionary(*parsed.object);
}

// Only the descriptions, amount and unit are set, and the unit becomes the one-character string
// "g".
JuskServingPresentable::Ptr JuskServingPresentable::initWithName(const std::string& name, NSNumber metricServingAmount) {
    auto s = std::make_shared<JuskServingPresentable>();
    s->servingDescription_ = name;
    s->measurementDescription_ = name;
    s->metricServingAmount_ = metricServingAmount;
    s->metricServingUnit_.emplace(1, 'g');
    return s;
}

JuskServingPresentable::Ptr JuskServingPresentable::createEmptyServingPresentable() {
    auto s = std::make_shared<JuskServingPresentable>();
    // The listed nutrient and amount fields and isCustomEntity_ become integer 0, while
    // identifier, order and texts are left as constructed.
    const NSNumber zero = NSNumber::withInteger(0);
    for (NSNumber JuskServingPresentable::*field :
         {&JuskServingPresentable::calcium_, &JuskServingPresentable::calories_, &JuskServingPresentable::carbohydrate_,
          &JuskServingPresentable::cholesterol_, &JuskServingPresentable::fat_, &JuskServingPresentable::fiber_,
          &JuskServingPresentable::iron_, &JuskServingPresentable::metricServingAmount_,
          &JuskServingPresentable::monounsaturatedFat_, &JuskServingPresentable::polyunsaturatedFat_,
          &JuskServingPresentable::potassium_, &JuskServingPresentable::protein_, &JuskServingPresentable::saturatedFat_,
          &JuskServingPresentable::sodium_, &JuskServingPresentable::sugar_, &JuskServingPresentable::transFat_,
          &JuskServingPresentable::vitaminA_, &JuskServingPresentable::vitaminC_, &JuskServingPresentable::vitaminD_,
          &JuskServingPresentable::sugarAlcohols_, &JuskServingPresentable::addedSugar_,
          &JuskServingPresentable::isCustomEntity_})
        (*s).*field = zero;
    // The unit count is 1, not 0 like the other numbers, and the serving is marked as the empty
    // one; copy clears that mark.
    s->numberOfUnits_ = NSNumber::withInteger(1);
    s->isEmptyServing_ = true;
    return s;
}

std::vector<JuskServingPresentable::Ptr> JuskServingPresentable::createServingsFromJSON(
    std::optional<std::string_view> json) {
    // No text gives no servings and no log, but an empty text still goes through both readers.
    if (!json) return {};
    if (json->size() > kLargestServingsText) {
        NSLog("Error parsing JSON: %@", tooLong(json->size(), kLargestServingsText));
        return {};
    }
    // Falls back when the fast reader gives up, and the vector it partly filled is dropped with
    // it.
    if (std::vector<Ptr> servings; TextReader(*json).readArrayText(&servings)) return servings;
    auto parsed = foundation::JSONSerialization::JSONObjectWithData(*json);
    if (!parsed) {
        NSLog("Error parsing JSON: %@", parsed.error);
        return {};
    }
    if (!parsed.object->is_array()) {
        NSLog("Error parsing JSON: %@", "the JSON text is not an array");
        return {};
    }
    std::vector<Ptr> servings;
    for (const auto& element : *parsed.object)
        if (element.is_object()) servings.push_back(initWithDictionary(element));
    return servings;
}

bool JuskServingPresentable::readsServingsQuietly(std::string_view json) {
    return json.size() <= kLargestServingsText && TextReader(json).readArrayText(nullptr);
}

nlohmann::json JuskServingPresentable::toDictionary() const {
    nlohmann::json out = nlohmann::json::object();
    // Writes every table key, with null for an absent number or text. uuid_, isCustomEntity_ and
    // isEmptyServing_ have no row, so they are never written.
    for (const Field& f : kJSONFields) {
        if (f.number) out[f.key] = jsonOfNumber(this->*(f.number));
        else if (const auto& text = this->*(f.text)) out[f.key] = *text;
        else out[f.key] = nullptr;
    }
    return out;
}

std::optional<std::string> JuskServingPresentable::toJSONString() const {
    std::string error;
    auto text = foundation::JSONSerialization::dataWithJSONObject(toDictionary(), false, &error);
    if (!text) NSLog("Error converting to JSON: %@", error);
    return text;
}

std::optional<std::string> JuskServingPresentable::createJSONFromServingsArray(const std::vector<Ptr>& servings) {
    nlohmann::json list = nlohmann::json::array();
    // A null pointer becomes a JSON null element. When read back with createServingsFromJSON, the
    // fast reader refuses it and the document path drops it.
    for (const auto& s : servings) list.push_back(s ? s->toDictionary() : nlohmann::json(nullptr));
    std::string error;
    auto text = foundation::JSONSerialization::dataWithJSONObject(list, true, &error);
    if (!text) NSLog("Ошибка при создании JSON: %@", error);
    return text;
}

JuskServingPresentable::Ptr JuskServingPresentable::copy() const {
    // Copies every field, then clears orderID_, uuid_ and the empty mark, so a copy of the empty
    // serving is an ordinary zero serving.
    auto s = std::make_shared<JuskServingPresentable>(*this);
    s->orderID_ = NSNumber();
    s->uuid_.reset();
    s->isEmptyServing_ = false;
    return s;
}

bool JuskServingPresentable::isHundredQuantityServing() const {
    // The comparison is exact, so 100 units counts and 99.9 does not. Otherwise the serving
    // description must be "g" or "ml" or one of their localized forms, and a missing description
    // gives false.
    if (numberOfUnits_.doubleValue() == 100.0) return true;
    if (!servingDescription_) return false;
    const std::string& d = *servingDescription_;
    return d == "g" || d == "ml" || d == foundation::AppLocalization::localizedString("g") ||
           d == foundation::AppLocalization::localizedString("volume_ml");
}
