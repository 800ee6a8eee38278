#include "platform/coredata/SQLQueryCompiler.h"

#include "platform/coredata/NSException.h"

#include <algorithm>
#include <type_traits>

namespace coredata {

std::string SQLQueryCompiler::where(const NSPredicate& p) {
    // SQLite answers an OR of conditions through the indexes of its parts (each part reads
    // only the records it matches) only when it expects that to be cheaper than one scan of
    // the table, and without statistics of the data it hardly ever does when an index could
    // also give the records in the requested order: saving the sort weighs more than reading
    // every record. When every part can be found through an index, the order is therefore
    // kept away from the indexes (a unary + on each sort key changes no value and no order).
    sortThroughIndex_ = !(p.kind() == NSPredicate::Kind::orPredicate && p.subpredicates().size() > 1 &&
                          std::all_of(p.subpredicates().begin(), p.subpredicates().end(),
                                      [&](const NSPredicate& part) { return findsThroughIndex(part); }));
    return compile(p);
}

std::string SQLQueryCompiler::orderBy(const std::vector<NSSortDescriptor>& sorts) {
    const char* const keyPrefix = sortThroughIndex_ ? "" : "+";
    if (sorts.empty()) return std::string(keyPrefix).append("t0.Z_PK");
    std::string out;
    for (const auto& s : sorts) {
        Resolved r = resolve(s.key());
        if (!out.empty()) out += ", ";
        out += keyPrefix + r.sql;
        if (s.comparator() == NSSortDescriptor::Comparator::caseInsensitiveCompare)
            out += std::string(" COLLATE ") + kCaseInsensitiveCollation;
        out += s.ascending() ? " ASC" : " DESC";
    }
    // Records that the descriptors find equal come in store order. Without it their order would be
    // whatever the plan of the statement gives, and a fetch with a limit or an offset could answer
    // other records than the same places of the whole answer.
    return out + ", " + keyPrefix + "t0.Z_PK";
}

std::string SQLQueryCompiler::joins() const {
    std::string out;
    for (const auto& j : joins_) out += " " + j;
    return out;
}

bool SQLQueryCompiler::findsThroughIndex(const NSPredicate& p) const {
    using Kind = NSPredicate::Kind;
    if (p.kind() == Kind::andPredicate) {
        for (const NSPredicate& part : p.subpredicates())
            if (findsThroughIndex(part)) return true;
        return false;
    }
    if (p.kind() != Kind::comparison || p.predicateOperatorType() == NSPredicateOperatorType::notEqualTo) return false;
    const NSExpression& l = p.leftExpression();
    const NSExpression& r = p.rightExpression();
    if (l.isKeyPath == r.isKeyPath) return false;
    const NSExpression& key = l.isKeyPath ? l : r;
    const NSExpression& value = l.isKeyPath ? r : l;
    if (value.constant.isNil() || key.keyPath.find('.') != std::string::npos) return false;
    if (const NSRelationshipDescription* rel = entity_->relationshipNamed(key.keyPath)) return !rel->toMany;
    for (const NSEntityDescription* e = entity_; e; e = e->superentity())
        for (const auto& index : e->fetchIndexes())
            if (!index.elements.empty() && index.elements.front().property == key.keyPath) return true;
    return false;
}

void SQLQueryCompiler::unknown(const std::string& path) const {
    throw NSException(NSInvalidArgumentException, "keypath " + path + " not found in entity " + entity_->name());
}

SQLQueryCompiler::Resolved SQLQueryCompiler::resolve(const std::string& path) {
    const NSEntityDescription* current = entity_;
    std::string alias = "t0", prefix;
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (key.empty()) unknown(path);
        if (dot == std::string::npos) {
            Resolved r;
            if ((r.attribute = current->attributeNamed(key)) && !r.attribute->transient) {
                r.sql = alias + "." + r.attribute->columnName;
                return r;
            }
            if ((r.relationship = current->relationshipNamed(key)) && !r.relationship->toMany) {
                r.attribute = nullptr;
                r.sql = alias + "." + r.relationship->columnName;
                return r;
            }
            unknown(path);
        }
        const NSRelationshipDescription* rel = current->relationshipNamed(key);
        if (!rel || rel->toMany) unknown(path);
        prefix += key + ".";
        auto it = aliases_.find(prefix);
        if (it == aliases_.end()) {
            std::string next = std::string("t").append(std::to_string(aliases_.size() + 1));
            joins_.push_back("LEFT OUTER JOIN " + rel->destinationEntity->tableName() + " " + next + " ON " + alias + "." +
                             rel->columnName + " = " + next + ".Z_PK");
            it = aliases_.emplace(prefix, next).first;
        }
        alias = it->second;
        current = rel->destinationEntity;
        start = dot + 1;
    }
}

std::string SQLQueryCompiler::column(const std::string& path, const NSAttributeDescription** attribute) {
    Resolved r = resolve(path);
    if (!r.attribute) unknown(path);
    *attribute = r.attribute;
    return r.sql;
}

NSPersistentStore::SQLValue SQLQueryCompiler::constantValue(const PredicateArgument& a) const {
    return std::visit(
        [](const auto& v) -> NSPersistentStore::SQLValue {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, NSManagedObjectPtr>) {
                int64_t pk = v->objectID().primaryKey();
                return pk ? pk : int64_t{-1};  // an unsaved object matches no stored link
            } else {
                return NSPersistentStore::sqlValue(AttributeValue(v));
            }
        },
        a.value());
}

std::string SQLQueryCompiler::operand(const NSExpression& e, bool& isNil) {
    isNil = false;
    if (e.isKeyPath) return resolve(e.keyPath).sql;
    if (e.constant.isNil()) {
        isNil = true;
        return "NULL";
    }
    binds_.push_back(constantValue(e.constant));
    return "?";
}

std::string SQLQueryCompiler::compile(const NSPredicate& p) {
    using Kind = NSPredicate::Kind;
    switch (p.kind()) {
    case Kind::truePredicate: return "1";
    case Kind::falsePredicate: return "0";
    case Kind::notPredicate: return "NOT COALESCE((" + compile(p.subpredicates()[0]) + "), 0)";
    case Kind::andPredicate:
    case Kind::orPredicate: {
        if (p.subpredicates().empty()) return p.kind() == Kind::andPredicate ? "1" : "0";
        std::string out = "(";
        for (size_t i = 0; i < p.subpredicates().size(); ++i) {
            if (i) out += p.kind() == Kind::andPredicate ? " AND " : " OR ";
            out += compile(p.subpredicates()[i]);
        }
        return out + ")";
    }
    case Kind::comparison: break;
    }
    bool lNil, rNil;
    std::string l = operand(p.leftExpression(), lNil);
    std::string r = operand(p.rightExpression(), rNil);
    NSPredicateOperatorType op = p.predicateOperatorType();
    if (lNil || rNil) {
        if (lNil && rNil) return op == NSPredicateOperatorType::equalTo ? "1" : "0";
        const std::string& other = lNil ? r : l;
        if (op == NSPredicateOperatorType::equalTo) return "(" + other + " IS NULL)";
        if (op == NSPredicateOperatorType::notEqualTo) return "(" + other + " IS NOT NULL)";
        return "0";  // an ordering against nothing never holds
    }
    switch (op) {
    case NSPredicateOperatorType::equalTo: return "(" + l + " = " + r + ")";
    case NSPredicateOperatorType::notEqualTo:
        // An absent value differs from any present one.
        if (p.leftExpression().isKeyPath && !p.rightExpression().isKeyPath)
            return "(" + l + " <> " + r + " OR " + l + " IS NULL)";
        if (!p.leftExpression().isKeyPath && p.rightExpression().isKeyPath)
            return "(" + l + " <> " + r + " OR " + r + " IS NULL)";
        return "(" + l + " IS NOT " + r + ")";
    case NSPredicateOperatorType::lessThan: return "(" + l + " < " + r + ")";
    case NSPredicateOperatorType::lessThanOrEqualTo: return "(" + l + " <= " + r + ")";
    case NSPredicateOperatorType::greaterThan: return "(" + l + " > " + r + ")";
    case NSPredicateOperatorType::greaterThanOrEqualTo: return "(" + l + " >= " + r + ")";
    }
    return "0";
}

}  // namespace coredata
