// Predicates in the platform's predicate format language, parsed once and compiled by the store to
// SQL with every argument bound as a parameter (an argument's text never becomes SQL text).
//
// The language understood:
//   comparisons   ==  =  !=  <>  <  <=  =<  >  >=  =>
//   logic         AND  &&  OR  ||  NOT  !  and parentheses; TRUEPREDICATE, FALSEPREDICATE
//   operands      key paths (`date`, `food.isRemoved` through to-one relationships, an optional
//                 trailing `.boolValue`, `.intValue`, `.integerValue`, `.floatValue`,
//                 `.doubleValue`), `%@` (the next argument), `%K` (the next argument as a key
//                 path), `nil`/`NULL`, `YES`/`TRUE`/`NO`/`FALSE`, numbers, quoted strings
// Keywords are case-insensitive. A comparison with `nil` tests for absence; any other comparison
// with an absent value does not match, except `!=`, which matches it (as the platform evaluates
// `!=` in memory).
//
// `predicateWithFormat` throws NSException (NSInvalidArgumentException) when the format does not
// parse or the arguments do not match its `%@`s; whether the key paths exist is only known against
// an entity, when a fetch runs (the fetch throws then). Values; any thread.
#pragma once

#include "platform/coredata/NSManagedObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace coredata {

// One `%@` argument: nil, a number, a text, a date, bytes or a managed object (compared by
// identity with a to-one relationship).
class PredicateArgument {
public:
    using Value = std::variant<std::monostate, foundation::NSNumber, std::string, foundation::NSDate, NSData, NSManagedObjectPtr>;

    PredicateArgument() = default;
    PredicateArgument(std::nullptr_t) {}
    PredicateArgument(const foundation::NSNumber& n);
    PredicateArgument(const char* s) : value_(std::string(s)) {}
    PredicateArgument(std::string s) : value_(std::move(s)) {}
    PredicateArgument(std::string_view s) : value_(std::string(s)) {}
    PredicateArgument(const foundation::NSDate& d) : value_(d) {}
    PredicateArgument(const std::optional<foundation::NSDate>& d);
    PredicateArgument(NSData d) : value_(std::move(d)) {}
    PredicateArgument(NSManagedObjectPtr o);
    PredicateArgument(bool b) : value_(foundation::NSNumber::withBool(b)) {}
    PredicateArgument(int v) : value_(foundation::NSNumber::withInteger(v)) {}
    PredicateArgument(long v) : value_(foundation::NSNumber::withInteger(v)) {}
    PredicateArgument(long long v) : value_(foundation::NSNumber::withInteger(v)) {}
    PredicateArgument(double v) : value_(foundation::NSNumber::withDouble(v)) {}
    template <class T>
        requires std::is_base_of_v<NSManagedObject, T>
    PredicateArgument(std::shared_ptr<T> o) : PredicateArgument(std::static_pointer_cast<NSManagedObject>(std::move(o))) {}

    const Value& value() const { return value_; }
    bool isNil() const { return value_.index() == 0; }
    // As the platform prints a constant in a predicate's format.
    std::string description() const;

private:
    Value value_;
};

enum class NSPredicateOperatorType { equalTo, notEqualTo, lessThan, lessThanOrEqualTo, greaterThan, greaterThanOrEqualTo };

// An operand of a comparison: a key path or a constant.
struct NSExpression {
    bool isKeyPath = false;
    std::string keyPath;  // the path without a trailing accessor such as ".boolValue"
    PredicateArgument constant;
};

class NSPredicate {
public:
    enum class Kind { truePredicate, falsePredicate, comparison, andPredicate, orPredicate, notPredicate };

    static NSPredicate predicateWithFormat(std::string_view format, std::vector<PredicateArgument> arguments = {});
    template <class... A>
        requires(sizeof...(A) > 0 && (std::is_constructible_v<PredicateArgument, A> && ...))
    static NSPredicate predicateWithFormat(std::string_view format, A&&... args) {
        return predicateWithFormat(format, std::vector<PredicateArgument>{PredicateArgument(std::forward<A>(args))...});
    }
    static NSPredicate predicateWithValue(bool value);

    Kind kind() const { return node_->kind; }
    const std::vector<NSPredicate>& subpredicates() const { return node_->children; }
    const NSExpression& leftExpression() const { return node_->lhs; }
    const NSExpression& rightExpression() const { return node_->rhs; }
    NSPredicateOperatorType predicateOperatorType() const { return node_->op; }

    // The predicate as format text with the arguments in place, e.g. "date >= CAST(...)".
    std::string predicateFormat() const;
    std::string description() const { return predicateFormat(); }

    // Evaluates against an object in memory (key paths through to-one relationships). Throws
    // NSException for a key path the object's entity does not have.
    bool evaluateWithObject(const NSManagedObject& object) const;

private:
    friend class NSCompoundPredicate;
    friend class PredicateParser;
    struct Node {
        Kind kind = Kind::truePredicate;
        std::vector<NSPredicate> children;
        NSExpression lhs, rhs;
        NSPredicateOperatorType op = NSPredicateOperatorType::equalTo;
    };
    explicit NSPredicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

class NSCompoundPredicate {
public:
    static NSPredicate andPredicateWithSubpredicates(std::vector<NSPredicate> subpredicates);
    static NSPredicate orPredicateWithSubpredicates(std::vector<NSPredicate> subpredicates);
    static NSPredicate notPredicateWithSubpredicate(NSPredicate predicate);
};

}  // namespace coredata
