// Reading records: the layout of each table's rows, fetches, counts and rows by key.
#include "platform/coredata/NSPersistentStore.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/SQLQueryCompiler.h"
#include "platform/coredata/StoreBinding.h"
#include "platform/coredata/StoreError.h"
#include "platform/coredata/StoreLayout.h"
#include "platform/coredata/TableColumn.h"

#include <sqlite3.h>

#include <cstdint>

namespace coredata {

namespace {

// Index of the column called `name`, or cols.size() when there is none, which callers take as no
// column.
size_t columnPosition(const std::vector<TableColumn>& cols, const std::string& name) {
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == name) return i;
    return cols.size();
}

// The columns every read of rows starts with, in the order readRow takes them.
constexpr const char* kKeyColumns = "t0.Z_PK, t0.Z_ENT, t0.Z_OPT";

}  // namespace

// Reuses the statement held in `kept`, reset with its bindings cleared so values of the last use
// cannot leak in; prepares it from `sql()` only when there is none yet, so the text is built once.
// A failed prepare leaves `kept` null, and the next call tries again.
template <class MakeSQL>
sqlite3_stmt* NSPersistentStore::keptStatement(sqlite3_stmt*& kept, MakeSQL&& sql) {
    if (kept) {
        sqlite3_reset(kept);
        sqlite3_clear_bindings(kept);
        return kept;
    }
    kept = prepare(sql(), nullptr);
    return kept;
}

// Built on first use per root entity and cached in layouts_, so later calls for the same table
// return the same Layout.
const NSPersistentStore::Layout& NSPersistentStore::layout(const NSEntityDescription* root) const {
    auto it = layouts_.find(root);
    if (it != layouts_.end()) return *it->second;
    auto l = std::make_unique<Layout>();
    l->columns = tableColumns(root);
    l->selectList = kKeyColumns;
    for (const TableColumn& c : l->columns) l->selectList += ", t0." + c.name;
    // Every entity sharing the table gets its own positions, keyed by its entity number so that
    // readRow can pick them from Z_ENT.
    for (const NSEntityDescription* e : root->selfAndDescendants()) {
        Layout::Positions p;
        for (const auto& a : e->attributes()) {
            size_t pos = a.transient ? l->columns.size() : columnPosition(l->columns, a.columnName);
            // Positions are offset by the three key columns: with table columns A and B, an
            // attribute stored in B sits at result column 1 + 3 = 4. Transient attributes and
            // attributes without a column get -1.
            p.attributes.push_back(pos < l->columns.size() ? static_cast<int>(pos) + 3 : -1);
        }
        for (const auto& r : e->relationships()) {
            // To-many relationships have no column in this row, since their links are read from
            // the other side's rows, so they get -1.
            size_t pos = r.toMany ? l->columns.size() : columnPosition(l->columns, r.columnName);
            p.relationships.push_back(pos < l->columns.size() ? static_cast<int>(pos) + 3 : -1);
        }
        l->byEntityNumber.emplace(entityNumber(e), std::make_pair(e, std::move(p)));
    }
    return *layouts_.emplace(root, std::move(l)).first->second;
}

// Per the Layout fields the kept statements belong to statements_, so only the pointers are
// dropped here; the next row or rows call prepares them again.
void NSPersistentStore::forgetKeptStatements() {
    for (auto& [root, l] : layouts_) {
        l->rowStatement = nullptr;
        l->rowsStatement = nullptr;
    }
}

// Reads the key columns at `first`, `first + 1` and `first + 2` and, with `withValues`, the values
// at the layout's positions relative to `first`; the layout is always that of the table's root,
// whichever entity `table` is.
NSPersistentStore::Row NSPersistentStore::readRow(sqlite3_stmt* st, const NSEntityDescription* table, int first,
                                                  bool withValues) const {
    Row row;
    row.pk = sqlite3_column_int64(st, first);
    row.opt = sqlite3_column_int64(st, first + 2);
    const Layout& l = layout(table->rootEntity());
    // The statements keep other rows out already (entityFilter); a row that slips through anyway
    // is of no entity and read as none.
    auto it = sqlite3_column_type(st, first + 1) == SQLITE_INTEGER ? l.byEntityNumber.find(sqlite3_column_int64(st, first + 1))
                                                                    : l.byEntityNumber.end();
    // A NULL or non-integer Z_ENT, or a number the layout lacks, leaves the row without an entity;
    // every caller here drops such rows.
    if (it == l.byEntityNumber.end()) return row;
    row.entity = it->second.first;
    // Without values only key, Z_OPT and entity are filled, which is what a fault needs.
    if (!withValues) return row;
    row.hasValues = true;
    const NSEntityDescription* e = row.entity;
    const Layout::Positions& p = it->second.second;
    row.values.resize(e->attributes().size());
    // Every attribute and to-one slot exists even without a column: such attributes keep their
    // default and such to-one keys stay 0, which deleteRow reads as no link.
    row.toOne.assign(e->relationships().size(), 0);
    for (size_t i = 0; i < p.attributes.size(); ++i)
        if (p.attributes[i] >= 0) row.values[i] = readValue(st, first + p.attributes[i], e->attributes()[i]);
    for (size_t i = 0; i < p.relationships.size(); ++i)
        if (p.relationships[i] >= 0) row.toOne[i] = sqlite3_column_int64(st, first + p.relationships[i]);
    return row;
}

int64_t NSPersistentStore::entityNumber(const NSEntityDescription* entity) const {
    return schema_.entityNumber(entity);
}

// The condition on Z_ENT that keeps the rows of `entity` (and of the entities below it, when asked
// for) out of the other rows of its table. Also a table of one entity gets it: a row whose Z_ENT
// numbers no entity of the table is no record of it, and must not count towards a limit or a count.
std::string NSPersistentStore::entityFilter(const NSEntityDescription* entity, bool includesSubentities) const {
    // Example: an entity numbered 2 with descendants numbered 3 and 4 gives t0.Z_ENT IN (2, 3, 4)
    // with subentities, and t0.Z_ENT IN (2) without.
    std::vector<const NSEntityDescription*> kinds{entity};
    if (includesSubentities) kinds = entity->selfAndDescendants();
    std::string out = "t0.Z_ENT IN (";
    for (size_t i = 0; i < kinds.size(); ++i) out += (i ? ", " : "") + std::to_string(entityNumber(kinds[i]));
    return out + ")";
}

std::vector<NSPersistentStore::Row> NSPersistentStore::fetch(const NSFetchRequest& request, const NSEntityDescription* entity,
                                                             uint64_t limit, uint64_t offset, NSError* error) {
    SQLQueryCompiler q(entity);
    std::string where = request.predicate() ? q.where(*request.predicate()) : std::string();
    std::string order = q.orderBy(request.sortDescriptors());
    // An offset beyond what a signed 64-bit binding holds yields no rows, with no error set.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return {};
    // Faults read their values when they are first used: a fetch for faults reads only which
    // records match, so that a long answer of which few objects are used costs little.
    bool values = request.includesPropertyValues() && !request.returnsObjectsAsFaults();
    const NSEntityDescription* root = entity->rootEntity();
    // Rows always come from the root's table, where subentities are stored too; only the selected
    // columns differ between fetching values and fetching faults.
    std::string sql = "SELECT " + (values ? layout(root).selectList : std::string(kKeyColumns)) + " FROM " +
                      root->tableName() + " t0" + q.joins();
    const std::string filter = entityFilter(entity, request.includesSubentities());
    // The entity filter always comes first, so there is a WHERE clause even without a predicate.
    sql += " WHERE " + (where.empty() ? filter : filter + " AND " + where);
    sql += " ORDER BY " + order + " LIMIT ? OFFSET ?";

    std::lock_guard lock(mutex_);
    if (!readable(error)) return {};
    ReadClock clock(*this);
    beginReading();
    sqlite3_stmt* st = prepare(sql, error);
    if (!st) return {};
    int i = 1;
    // Bind order follows the marks: the compiler's values first, as its clauses come before LIMIT,
    // then the limit and the offset.
    for (const auto& b : q.binds()) bindValue(st, i++, b);
    // A limit of 0 means none; it and any limit above INT64_MAX are bound as -1, which SQLite
    // takes as no limit.
    sqlite3_bind_int64(st, i++, limit == 0 || limit > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(limit));
    sqlite3_bind_int64(st, i++, static_cast<int64_t>(offset));
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (Row r = readRow(st, entity, 0, values); r.entity) rows.push_back(std::move(r));
    // A step that ends in an error drops the rows read so far, so a failed fetch never returns
    // part of its answer.
    if (rc != SQLITE_DONE) {
        setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
        rows.clear();
    }
    // Reset after the last step, on success and on error alike.
    sqlite3_reset(st);
    return rows;
}

std::optional<uint64_t> NSPersistentStore::count(const NSFetchRequest& request, const NSEntityDescription* entity,
                                                 NSError* error) {
    SQLQueryCompiler q(entity);
    std::string where = request.predicate() ? q.where(*request.predicate()) : std::string();
    const NSEntityDescription* root = entity->rootEntity();
    std::string sql = "SELECT COUNT(*) FROM " + root->tableName() + " t0" + q.joins();
    const std::string filter = entityFilter(entity, request.includesSubentities());
    sql += " WHERE " + (where.empty() ? filter : filter + " AND " + where);
    std::lock_guard lock(mutex_);
    if (!readable(error)) return std::nullopt;
    ReadClock clock(*this);
    beginReading();
    sqlite3_stmt* st = prepare(sql, error);
    if (!st) return std::nullopt;
    int i = 1;
    for (const auto& b : q.binds()) bindValue(st, i++, b);
    std::optional<uint64_t> n;
    int rc = sqlite3_step(st);
    // COUNT(*) gives exactly one row; any other result is an error and the count stays empty.
    if (rc == SQLITE_ROW) n = static_cast<uint64_t>(sqlite3_column_int64(st, 0));
    else setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
    sqlite3_reset(st);
    return n;
}

std::optional<NSPersistentStore::Row> NSPersistentStore::row(const NSEntityDescription* entity, int64_t pk) {
    const NSEntityDescription* root = entity->rootEntity();
    std::lock_guard lock(mutex_);
    // There is no error to fill here, so a store that cannot be read just gives no row.
    if (!readable(nullptr)) return std::nullopt;
    ReadClock clock(*this);
    beginReading();
    // Every fault that fires comes here: the statement is kept with the table's layout.
    const Layout& l = layout(root);
    // The filter names every entity of the table, so the record with this key is read whatever
    // subentity it is; readRow then gives it its real entity.
    sqlite3_stmt* st = keptStatement(l.rowStatement, [&] {
        return "SELECT " + l.selectList + " FROM " + root->tableName() + " t0 WHERE t0.Z_PK = ? AND " +
               entityFilter(root, true);
    });
    if (!st) return std::nullopt;
    // The only mark is the key; keptStatement has already cleared the last call's binding.
    sqlite3_bind_int64(st, 1, pk);
    std::optional<Row> out;
    if (sqlite3_step(st) == SQLITE_ROW)
        if (Row r = readRow(st, root, 0, true); r.entity) out = std::move(r);
    sqlite3_reset(st);
    return out;
}

std::vector<NSPersistentStore::Row> NSPersistentStore::rows(const NSEntityDescription* root, const std::vector<int64_t>& pks) {
    std::vector<Row> out;
    // An empty list, or more keys than the statement has marks, gives no rows without touching the
    // database.
    if (pks.empty() || pks.size() > kRowsPerRead) return out;
    std::lock_guard lock(mutex_);
    if (!readable(nullptr)) return out;
    ReadClock clock(*this);
    beginReading();
    const Layout& l = layout(root);
    // Keys left unbound stay NULL, which matches nothing.
    sqlite3_stmt* st = keptStatement(l.rowsStatement, [&] {
        std::string marks = "?";
        // The statement always has kRowsPerRead marks so one prepared text serves every list
        // length; with three keys, the other marks stay NULL after keptStatement cleared them.
        for (size_t i = 1; i < kRowsPerRead; ++i) marks += ", ?";
        return "SELECT " + l.selectList + " FROM " + root->tableName() + " t0 WHERE t0.Z_PK IN (" + marks +
               ") AND " + entityFilter(root, true);
    });
    if (!st) return out;
    // Rows come back in no promised order, as the query has no ORDER BY, and keys without a record
    // are simply absent.
    for (size_t i = 0; i < pks.size(); ++i) sqlite3_bind_int64(st, static_cast<int>(i) + 1, pks[i]);
    while (sqlite3_step(st) == SQLITE_ROW)
        if (Row r = readRow(st, root, 0, true); r.entity) out.push_back(std::move(r));
    sqlite3_reset(st);
    return out;
}

std::string NSPersistentStore::referencingCondition(const NSRelationshipDescription& relationship,
                                                    const NSEntityDescription* entity) const {
    // The one mark is the referenced key; ordering by Z_PK gives the referencing records a stable
    // order. With column ZOWNER this reads " WHERE t0.ZOWNER = ? AND t0.Z_ENT IN (...) ORDER BY
    // t0.Z_PK".
    return " WHERE t0." + relationship.columnName + " = ? AND " + entityFilter(entity, true) + " ORDER BY t0.Z_PK";
}

std::vector<NSPersistentStore::Row> NSPersistentStore::rowsReferencing(const NSRelationshipDescription& relationship,
                                                                       const NSEntityDescription* owner, int64_t pk) {
    // `relationship` is the to-one whose column holds the key; deleteRow passes the inverse of a
    // to-many here, with that to-many's destination as `owner`.
    const NSEntityDescription* root = owner->rootEntity();
    const std::string sql = "SELECT " + layout(root).selectList + " FROM " + root->tableName() + " t0" +
                            referencingCondition(relationship, owner);
    std::lock_guard lock(mutex_);
    if (!readable(nullptr)) return {};
    ReadClock clock(*this);
    beginReading();
    sqlite3_stmt* st = prepare(sql, nullptr);
    if (!st) return {};
    sqlite3_bind_int64(st, 1, pk);
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        if (Row r = readRow(st, owner, 0, true); r.entity) rows.push_back(std::move(r));
    sqlite3_reset(st);
    return rows;
}

bool NSPersistentStore::enumerateReferencing(const NSRelationshipDescription& relationship, const NSEntityDescription* entity,
                                             int64_t pk, const std::vector<std::string>& keyPaths,
                                             const std::function<bool(const StoredValues&)>& each, NSError* error) {
    SQLQueryCompiler q(entity);
    std::vector<const NSAttributeDescription*> attributes;
    std::string select;
    for (const std::string& path : keyPaths) {
        const NSAttributeDescription* a = nullptr;
        select += (select.empty() ? "" : ", ") + q.column(path, &a);  // may throw NSException
        attributes.push_back(a);
    }
    // With no key paths Z_PK is selected so the statement still has a column and `each` still runs
    // once per record.
    if (select.empty()) select = "t0.Z_PK";
    const NSEntityDescription* root = entity->rootEntity();
    const std::string sql =
        "SELECT " + select + " FROM " + root->tableName() + " t0" + q.joins() + referencingCondition(relationship, entity);
    std::lock_guard lock(mutex_);
    if (!readable(error)) return false;
    ReadClock clock(*this);
    beginReading();
    sqlite3_stmt* st = prepare(sql, error);
    if (!st) return false;
    struct Reset {  // also when `each` throws
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); }
    } reset{st};
    sqlite3_bind_int64(st, 1, pk);
    // One StoredValues over the statement serves every row; it reads whatever row the latest step
    // reached.
    const StoredValues values(st, 0, attributes);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (!each(values)) {
            rc = SQLITE_DONE;
            break;
        }
    // Only a failed step sets `error`; `reset` resets the statement on every way out.
    if (rc != SQLITE_DONE) setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
    return rc == SQLITE_DONE;
}

}  // namespace coredata
