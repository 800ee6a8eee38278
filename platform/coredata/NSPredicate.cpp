/*
 * Builds, prints and evaluates predicates. A recursive-descent parser turns a format string and
 * its arguments into a tree of shared, immutable nodes. OR binds loosest, then AND, then NOT, and
 * below those come parenthesised groups, the two constant predicates and single comparisons
 * between two expressions. predicateFormat prints a tree back as text, and evaluateWithObject
 * tests it against one managed object in memory, reading key paths through valueForKeyPath. Parse
 * errors throw NSException with NSInvalidArgumentException.
 */
#include "platform/coredata/NSPredicate.h"

#include "platform/coredata/NSException.h"
#include "platform/coredata/NSManagedObjectModel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace coredata {

PredicateArgument::PredicateArgument(const foundation::NSNumber& n) {
    // A number with no value leaves the argument nil, just as an absent date or a null object does
    // below, so nil comparisons treat all three alike.
    if (n.has_value()) value_ = n;
}

PredicateArgument::PredicateArgument(const std::optional<foundation::NSDate>& d) {
    if (d) value_ = *d;
}

PredicateArgument::PredicateArgument(NSManagedObjectPtr o) {
    if (o) value_ = std::move(o);
}

std::string PredicateArgument::description() const {
    struct V {
        std::string operator()(std::monostate) const { return "nil"; }
        std::string operator()(const foundation::NSNumber& n) const { return n.stringValue(); }
        // Texts print in double quotes with each quote and backslash escaped, which parseQuoted
        // reads back unchanged: the text a"b prints as "a\"b".
        std::string operator()(const std::string& s) const {
            std::string out = "\"";
            for (char c : s) {
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            return out + "\"";
        }
        std::string operator()(const foundation::NSDate& d) const {
            char buf[64];
            // A date prints as seconds since the reference date with six decimals: half a second
            // after it gives CAST(0.500000, "NSDate").
            snprintf(buf, sizeof buf, "CAST(%.6f, \"NSDate\")", d.timeIntervalSinceReferenceDate());
            return buf;
        }
        std::string operator()(const NSData& d) const {
            // Appended in order: "<" + text inserts at the front, which g++ 12 misreads as an
            // overlapping copy (-Wrestrict) once it is inlined here.
            std::string out = "<";
            // Only the length is printed, never the content: three bytes give "<3 bytes>".
            out += std::to_string(d.size());
            out += " bytes>";
            return out;
        }
        std::string operator()(const NSManagedObjectPtr& o) const { return o->description(); }
    };
    return std::visit(V{}, value_);
}

// ---- Parsing ----

class PredicateParser {
public:
    // The parser keeps only a view of the format, so the text must outlive parse. Arguments are
    // taken strictly in order, one for each %@ or %K.
    PredicateParser(std::string_view text, std::vector<PredicateArgument> args) : s_(text), args_(std::move(args)) {}

    NSPredicate parse() {
        NSPredicate p = parseOr();
        skipSpace();
        // The whole text must be consumed. For "a == 1 b" the comparison ends before "b", and the
        // parse fails with "unexpected text at offset 7".
        if (pos_ != s_.size()) fail("unexpected text");
        if (nextArg_ != args_.size()) fail("more arguments than %@ in the format");
        return p;
    }

private:
    using Node = NSPredicate::Node;
    using Kind = NSPredicate::Kind;

    [[noreturn]] void fail(const std::string& why) const {
        throw NSException(NSInvalidArgumentException,
                          "Unable to parse the format string \"" + std::string(s_) + "\" (" + why + " at offset " +
                              std::to_string(pos_) + ")");
    }
    // Only space, tab, newline and carriage return count as white space.
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    // ASCII only: an identifier starts with a letter, an underscore or a dollar sign, and may then
    // continue with digits.
    static bool identStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
    static bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }
    // Compares case-insensitively by upper-casing ASCII a–z on both sides, so "and" equals "AND".
    // Any other byte is compared as it is.
    static bool iequals(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
            if (x != y) return false;
        }
        return true;
    }
    // The next word (identifier) without consuming it.
    std::string_view peekWord() {
        skipSpace();
        size_t p = pos_;
        // An empty view means the cursor is not at the start of an identifier, and callers treat
        // that as no word.
        if (p >= s_.size() || !identStart(s_[p])) return {};
        while (p < s_.size() && identChar(s_[p])) ++p;
        return s_.substr(pos_, p - pos_);
    }
    bool acceptWord(std::string_view word) {
        std::string_view w = peekWord();
        // The whole identifier must match, so the key "ORDER" is never read as OR followed by
        // "DER".
        if (!w.empty() && iequals(w, word)) {
            pos_ += w.size();
            return true;
        }
        return false;
    }
    bool acceptSymbol(std::string_view sym) {
        skipSpace();
        // A symbol matches exactly and needs no boundary after it. substr clamps at the end of the
        // text, so a short tail simply fails to match.
        if (s_.substr(pos_, sym.size()) == sym) {
            pos_ += sym.size();
            return true;
        }
        return false;
    }
    static NSPredicate make(Node n) { return NSPredicate(std::make_shared<const Node>(std::move(n))); }

    NSPredicate parseOr() {
        // A chain such as "a == 1 OR b == 2 AND c == 3" becomes one OR node with children a == 1
        // and AND(b == 2, c == 3). A single part is returned as it is, without a one-child
        // compound node.
        std::vector<NSPredicate> parts{parseAnd()};
        while (acceptWord("OR") || acceptSymbol("||")) parts.push_back(parseAnd());
        if (parts.size() == 1) return parts[0];
        Node n;
        n.kind = Kind::orPredicate;
        n.children = std::move(parts);
        return make(std::move(n));
    }
    NSPredicate parseAnd() {
        std::vector<NSPredicate> parts{parseNot()};
        while (acceptWord("AND") || acceptSymbol("&&")) parts.push_back(parseNot());
        if (parts.size() == 1) return parts[0];
        Node n;
        n.kind = Kind::andPredicate;
        n.children = std::move(parts);
        return make(std::move(n));
    }
    NSPredicate parseNot() {
        skipSpace();
        // "!" means NOT only when it does not begin "!=". Otherwise the text is left for
        // parsePrimary, which then fails for lack of a left-hand expression. NOT recurses, so "NOT
        // NOT x == 1" nests two nodes.
        if (acceptWord("NOT") || (s_.substr(pos_, 1) == "!" && s_.substr(pos_, 2) != "!=" && acceptSymbol("!"))) {
            Node n;
            n.kind = Kind::notPredicate;
            n.children.push_back(parseNot());
            return make(std::move(n));
        }
        return parsePrimary();
    }
    NSPredicate parsePrimary() {
        skipSpace();
        if (acceptSymbol("(")) {
            // More than 100 parenthesised groups open at once throw.
            if (++depth_ > 100) fail("nested too deeply");
            NSPredicate p = parseOr();
            --depth_;
            if (!acceptSymbol(")")) fail("expected ')'");
            return p;
        }
        if (acceptWord("TRUEPREDICATE")) return NSPredicate::predicateWithValue(true);
        if (acceptWord("FALSEPREDICATE")) return NSPredicate::predicateWithValue(false);
        // Anything else is one comparison: expression, operator, expression. Either side may be a
        // key path or a constant.
        Node n;
        n.kind = Kind::comparison;
        n.lhs = parseExpression();
        n.op = parseOperator();
        n.rhs = parseExpression();
        return make(std::move(n));
    }
    NSPredicateOperatorType parseOperator() {
        skipSpace();
        // Two-character symbols must be tried before "<", ">" and "=". Otherwise "<=" would be
        // taken as "<", leaving "=" to be read as an expression and failing. "=<" and "=>" are
        // accepted as reversed spellings, and "=" means the same as "==".
        static const std::pair<const char*, NSPredicateOperatorType> ops[] = {
            {"==", NSPredicateOperatorType::equalTo},
            {"!=", NSPredicateOperatorType::notEqualTo},
            {"<>", NSPredicateOperatorType::notEqualTo},
            {"<=", NSPredicateOperatorType::lessThanOrEqualTo},
            {"=<", NSPredicateOperatorType::lessThanOrEqualTo},
            {">=", NSPredicateOperatorType::greaterThanOrEqualTo},
            {"=>", NSPredicateOperatorType::greaterThanOrEqualTo},
            {"<", NSPredicateOperatorType::lessThan},
            {">", NSPredicateOperatorType::greaterThan},
            {"=", NSPredicateOperatorType::equalTo},
        };
        for (const auto& [sym, op] : ops)
            if (acceptSymbol(sym)) return op;
        // fail never returns, so no value follows.
        fail("expected a comparison operator");
    }
    NSExpression keyPathExpression(std::string path) {
        // A trailing value accessor reads the same stored value.
        static const char* accessors[] = {".boolValue", ".intValue", ".integerValue", ".floatValue", ".doubleValue",
                                          ".longLongValue"};
        // Only the first matching suffix is removed, and only when something precedes it:
        // "done.boolValue" becomes "done", while ".boolValue" on its own is kept.
        for (const char* a : accessors) {
            std::string_view suffix(a);
            if (path.size() > suffix.size() && std::string_view(path).substr(path.size() - suffix.size()) == suffix) {
                path.resize(path.size() - suffix.size());
                break;
            }
        }
        NSExpression e;
        e.isKeyPath = true;
        e.keyPath = std::move(path);
        return e;
    }
    const PredicateArgument& nextArgument() {
        // Running out of arguments throws, as leftover arguments do at the end of parse.
        if (nextArg_ >= args_.size()) fail("fewer arguments than %@ in the format");
        return args_[nextArg_++];
    }
    static NSExpression constantExpression(PredicateArgument value) {
        NSExpression e;
        e.constant = std::move(value);
        return e;
    }
    // A quoted text, the opening quote at the cursor; a backslash takes the next character as it is.
    std::string parseQuoted() {
        // Either quote kind opens a text and only the same kind closes it, so 'it"s' gives it"s. A
        // backslash as the last character is kept, and the text then fails as unterminated.
        char q = s_[pos_++];
        std::string text;
        while (pos_ < s_.size() && s_[pos_] != q) {
            if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) ++pos_;
            text += s_[pos_++];
        }
        if (pos_ >= s_.size()) fail("unterminated string");
        ++pos_;
        return text;
    }
    bool atNumber() const {
        // A sign or a point also starts a number. "-x" is therefore read as a number, not a key
        // path, and fails: the scan takes only "-", and strtoll stops at once.
        return pos_ < s_.size() &&
               ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '-' || s_[pos_] == '+' || s_[pos_] == '.');
    }
    // An integer, or a real when it has a point or an exponent.
    PredicateArgument parseNumber() {
        size_t start = pos_;
        if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
        bool real = false;
        // The scan takes digits, points, e/E, and a sign only right after e/E. "1e-3" is read as
        // the real 0.001; "1.2.3" is scanned whole, strtod stops at the second point, and the
        // number is refused.
        while (pos_ < s_.size() &&
               ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E' ||
                ((s_[pos_] == '-' || s_[pos_] == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E')))) {
            if (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E') real = true;
            ++pos_;
        }
        std::string num(s_.substr(start, pos_ - start));
        char* end = nullptr;
        if (real) {
            double d = std::strtod(num.c_str(), &end);
            // A real must parse to its last character and be finite: "1e999" overflows to infinity
            // and throws.
            if (*end || !std::isfinite(d)) fail("bad number");
            return PredicateArgument(foundation::NSNumber::withDouble(d));
        }
        // errno is reset so that an integer out of range (9223372036854775808, say) throws instead
        // of being clamped by strtoll.
        errno = 0;
        long long v = std::strtoll(num.c_str(), &end, 10);
        if (*end || errno) fail("bad number");
        return PredicateArgument(foundation::NSNumber::withInteger(v));
    }
    // nil, YES or NO under any of their names, consumed; nothing for another word.
    std::optional<PredicateArgument> acceptWordConstant(std::string_view word) {
        std::optional<PredicateArgument> value;
        // nil/NULL give nil, YES/TRUE give true and NO/FALSE give false, in any case. Only a match
        // is consumed. The advance is correct because peekWord has already skipped spaces, leaving
        // the cursor at the word.
        if (iequals(word, "nil") || iequals(word, "NULL")) {
            value = PredicateArgument();
        } else if (iequals(word, "YES") || iequals(word, "TRUE")) {
            value = PredicateArgument(true);
        } else if (iequals(word, "NO") || iequals(word, "FALSE")) {
            value = PredicateArgument(false);
        }
        if (value) pos_ += word.size();
        return value;
    }
    void refuseReserved(std::string_view word) const {
        // These words cannot start an expression and are refused by name. "ANY tags == 1" fails
        // with "\"ANY\" is not supported here" rather than being read as a key "ANY".
        static const char* reserved[] = {"AND", "OR", "NOT", "IN", "BETWEEN", "LIKE", "MATCHES", "CONTAINS", "BEGINSWITH",
                                         "ENDSWITH", "ANY", "ALL", "NONE", "SOME", "SELF", "FIRST", "LAST", "SIZE",
                                         "TRUEPREDICATE", "FALSEPREDICATE"};
        for (const char* r : reserved)
            if (iequals(word, r)) fail("\"" + std::string(word) + "\" is not supported here");
    }
    // A key path: identifiers joined by dots.
    std::string parseKeyPath() {
        std::string path;
        for (;;) {
            size_t start = pos_;
            // Dots take no spaces around them, and a trailing dot fails: "a." finds no key after
            // the dot.
            if (pos_ >= s_.size() || !identStart(s_[pos_])) fail("expected a key");
            while (pos_ < s_.size() && identChar(s_[pos_])) ++pos_;
            path.append(s_.substr(start, pos_ - start));
            if (pos_ < s_.size() && s_[pos_] == '.') {
                path += '.';
                ++pos_;
                continue;
            }
            break;
        }
        return path;
    }
    NSExpression parseExpression() {
        skipSpace();
        if (acceptSymbol("%@")) return constantExpression(nextArgument());
        // %K takes the next argument as a key path, so its text must be a string. Accessor
        // suffixes are stripped from it as from a written key path.
        if (acceptSymbol("%K")) {
            const auto& a = nextArgument();
            const std::string* key = std::get_if<std::string>(&a.value());
            if (!key) fail("%K needs a text argument");
            return keyPathExpression(*key);
        }
        if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
            return constantExpression(PredicateArgument(parseQuoted()));
        }
        // Numbers are tried before words, and identStart excludes digits, so a key path never
        // begins with a digit.
        if (atNumber()) return constantExpression(parseNumber());
        std::string_view word = peekWord();
        if (word.empty()) fail("expected a key path or a value");
        // Word constants are checked before reserved words and key paths, so a key named "yes" or
        // "null" can only be reached through %K.
        if (auto value = acceptWordConstant(word)) return constantExpression(std::move(*value));
        refuseReserved(word);
        return keyPathExpression(parseKeyPath());
    }

    std::string_view s_;
    std::vector<PredicateArgument> args_;
    size_t pos_ = 0;
    size_t nextArg_ = 0;
    int depth_ = 0;
};

NSPredicate NSPredicate::predicateWithFormat(std::string_view format, std::vector<PredicateArgument> arguments) {
    return PredicateParser(format, std::move(arguments)).parse();
}

NSPredicate NSPredicate::predicateWithValue(bool value) {
    Node n;
    n.kind = value ? Kind::truePredicate : Kind::falsePredicate;
    return NSPredicate(std::make_shared<const Node>(std::move(n)));
}

// Unlike the parser, these builders make a compound node even for one child or none. An empty AND
// evaluates to true, an empty OR to false, and either prints as empty text.
NSPredicate NSCompoundPredicate::andPredicateWithSubpredicates(std::vector<NSPredicate> subpredicates) {
    NSPredicate::Node n;
    n.kind = NSPredicate::Kind::andPredicate;
    n.children = std::move(subpredicates);
    return NSPredicate(std::make_shared<const NSPredicate::Node>(std::move(n)));
}

NSPredicate NSCompoundPredicate::orPredicateWithSubpredicates(std::vector<NSPredicate> subpredicates) {
    NSPredicate::Node n;
    n.kind = NSPredicate::Kind::orPredicate;
    n.children = std::move(subpredicates);
    return NSPredicate(std::make_shared<const NSPredicate::Node>(std::move(n)));
}

NSPredicate NSCompoundPredicate::notPredicateWithSubpredicate(NSPredicate predicate) {
    NSPredicate::Node n;
    n.kind = NSPredicate::Kind::notPredicate;
    n.children.push_back(std::move(predicate));
    return NSPredicate(std::make_shared<const NSPredicate::Node>(std::move(n)));
}

namespace {

std::string expressionFormat(const NSExpression& e) {
    // Key paths print as stored after suffix stripping, and constants print through
    // PredicateArgument::description.
    return e.isKeyPath ? e.keyPath : e.constant.description();
}

const char* operatorText(NSPredicateOperatorType op) {
    switch (op) {
    case NSPredicateOperatorType::equalTo: return "==";
    case NSPredicateOperatorType::notEqualTo: return "!=";
    case NSPredicateOperatorType::lessThan: return "<";
    case NSPredicateOperatorType::lessThanOrEqualTo: return "<=";
    case NSPredicateOperatorType::greaterThan: return ">";
    case NSPredicateOperatorType::greaterThanOrEqualTo: return ">=";
    }
    // Any operator value the switch does not list prints as "==".
    return "==";
}

}  // namespace

std::string NSPredicate::predicateFormat() const {
    switch (kind()) {
    case Kind::truePredicate: return "TRUEPREDICATE";
    case Kind::falsePredicate: return "FALSEPREDICATE";
    case Kind::comparison:
        return expressionFormat(node_->lhs) + " " + operatorText(node_->op) + " " + expressionFormat(node_->rhs);
    // NOT always wraps its child in parentheses, and AND and OR wrap nested AND or OR children.
    // Precedence therefore survives printing: OR(a == 1, AND(b == 2, c == 3)) prints "a == 1 OR (b
    // == 2 AND c == 3)". Operators print in one spelling, so "=<" comes back as "<=".
    case Kind::notPredicate: return "NOT (" + node_->children[0].predicateFormat() + ")";
    case Kind::andPredicate:
    case Kind::orPredicate: {
        std::string out;
        for (size_t i = 0; i < node_->children.size(); ++i) {
            if (i) out += kind() == Kind::andPredicate ? " AND " : " OR ";
            const NSPredicate& c = node_->children[i];
            bool wrap = c.kind() == Kind::andPredicate || c.kind() == Kind::orPredicate;
            if (wrap) out += '(';
            out += c.predicateFormat();
            if (wrap) out += ')';
        }
        return out;
    }
    }
    return {};
}

// ---- In-memory evaluation ----

namespace {

using Operand = PredicateArgument::Value;

Operand valueAtKeyPath(const NSManagedObject& object, const std::string& path) {
    auto value = object.valueForKeyPath(path);
    // A relationship value becomes its object, or nil when it has none. An attribute number with
    // no value becomes nil, and any other attribute value passes through as it is.
    if (value.isObject) return value.object ? Operand(value.object) : Operand(std::monostate{});
    return std::visit(
        [](auto&& x) -> Operand {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, foundation::NSNumber>) {
                if (!x.has_value()) return std::monostate{};
            }
            return x;
        },
        value.attribute);
}

Operand operandValue(const NSExpression& e, const NSManagedObject& object) {
    return e.isKeyPath ? valueAtKeyPath(object, e.keyPath) : e.constant.value();
}

// -1, 0, 1, or nothing when the two cannot be ordered.
std::optional<int> compareOperands(const Operand& a, const Operand& b) {
    // Numbers and dates both compare as doubles, dates as seconds since the reference date, so the
    // number 0 equals the reference date itself.
    auto number = [](const Operand& o) -> std::optional<double> {
        if (auto n = std::get_if<foundation::NSNumber>(&o)) return n->doubleValue();
        if (auto d = std::get_if<foundation::NSDate>(&o)) return d->timeIntervalSinceReferenceDate();
        return std::nullopt;
    };
    if (auto x = number(a), y = number(b); x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    if (auto x = std::get_if<std::string>(&a), y = std::get_if<std::string>(&b); x && y) {
        // Texts compare bytewise through std::string::compare, which is case-sensitive: "B" sorts
        // before "a".
        int c = x->compare(*y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (auto x = std::get_if<NSData>(&a), y = std::get_if<NSData>(&b); x && y) return *x == *y ? 0 : (*x < *y ? -1 : 1);
    if (auto x = std::get_if<NSManagedObjectPtr>(&a), y = std::get_if<NSManagedObjectPtr>(&b); x && y)
        return x->get() == y->get() ? std::optional<int>(0) : std::nullopt;
    return std::nullopt;
}

}  // namespace

bool NSPredicate::evaluateWithObject(const NSManagedObject& object) const {
    switch (kind()) {
    case Kind::truePredicate: return true;
    case Kind::falsePredicate: return false;
    case Kind::notPredicate: return !node_->children[0].evaluateWithObject(object);
    case Kind::andPredicate:
        // AND and OR stop at the first child, left to right, that decides the result.
        for (const auto& c : node_->children)
            if (!c.evaluateWithObject(object)) return false;
        return true;
    case Kind::orPredicate:
        for (const auto& c : node_->children)
            if (c.evaluateWithObject(object)) return true;
        return false;
    case Kind::comparison: {
        Operand a = operandValue(node_->lhs, object), b = operandValue(node_->rhs, object);
        bool aNil = a.index() == 0, bNil = b.index() == 0;
        NSPredicateOperatorType op = node_->op;
        // With a nil on either side, "==" holds only when both are nil and "!=" only when exactly
        // one is. Every ordering is false, so nil < 5 is false.
        if (aNil || bNil) {
            if (op == NSPredicateOperatorType::equalTo) return aNil && bNil;
            if (op == NSPredicateOperatorType::notEqualTo) return aNil != bNil;
            return false;
        }
        std::optional<int> c = compareOperands(a, b);
        // An unorderable pair is only unequal: the text "5" == 5 is false, and "5" != 5 is true.
        if (!c) return op == NSPredicateOperatorType::notEqualTo;
        switch (op) {
        case NSPredicateOperatorType::equalTo: return *c == 0;
        case NSPredicateOperatorType::notEqualTo: return *c != 0;
        case NSPredicateOperatorType::lessThan: return *c < 0;
        case NSPredicateOperatorType::lessThanOrEqualTo: return *c <= 0;
        case NSPredicateOperatorType::greaterThan: return *c > 0;
        case NSPredicateOperatorType::greaterThanOrEqualTo: return *c >= 0;
        }
    }
    }
    return false;
}

}  // namespace coredata
