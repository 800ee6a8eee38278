// Turns a fetch request's predicate and sort descriptors into the WHERE and ORDER BY of one SELECT
// on an entity's table: a join for each key path through to-one relationships, and the constants
// as parameters in the order they appear in the SQL. Kept apart from the store so that what a
// query means in SQL is in one place, and so that the store only assembles and runs statements.
// One compiler per query; it throws NSException for a key path the entity does not have.
#pragma once

#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"

#include <map>
#include <string>
#include <vector>

namespace coredata {

class SQLQueryCompiler {
public:
    // The collation that case-insensitive sorts name; every connection of a store registers it.
    static constexpr const char* kCaseInsensitiveCollation = "NSCASEINSENSITIVE";

    explicit SQLQueryCompiler(const NSEntityDescription* entity) : entity_(entity) {}

    // The condition for `p`, on the entity's table under the alias t0. Compile it before the order:
    // it decides whether the sort keys may be read through an index.
    std::string where(const NSPredicate& p);
    // The ORDER BY terms, ending in store order (by Z_PK), which alone orders without sort
    // descriptors and orders records the descriptors find equal.
    std::string orderBy(const std::vector<NSSortDescriptor>& sorts);
    // The column of an attribute's key path (of the entity, or through its to-one relationships),
    // for a select list; it throws for a key path that names no stored attribute.
    std::string column(const std::string& path, const NSAttributeDescription** attribute);
    // The joins that the key paths of the condition, the order and the columns need, each with a
    // leading space.
    std::string joins() const;
    // The parameters of the condition, to bind from 1 on.
    std::vector<NSPersistentStore::SQLValue>& binds() { return binds_; }

private:
    struct Resolved {
        std::string sql;
        const NSAttributeDescription* attribute = nullptr;
        const NSRelationshipDescription* relationship = nullptr;
    };

    // Whether a record matching `p` can be found through an index: a comparison of an indexed
    // attribute or to-one link of the entity itself with a value, alone or among the conditions of
    // an AND.
    bool findsThroughIndex(const NSPredicate& p) const;
    [[noreturn]] void unknown(const std::string& path) const;
    Resolved resolve(const std::string& path);
    NSPersistentStore::SQLValue constantValue(const PredicateArgument& a) const;
    // An operand as SQL: a column, or a parameter holding the constant.
    std::string operand(const NSExpression& e, bool& isNil);
    std::string compile(const NSPredicate& p);

    const NSEntityDescription* entity_;
    bool sortThroughIndex_ = true;
    std::map<std::string, std::string> aliases_;
    std::vector<std::string> joins_;
    std::vector<NSPersistentStore::SQLValue> binds_;
};

}  // namespace coredata
