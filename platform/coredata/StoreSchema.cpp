#include "platform/coredata/StoreSchema.h"

#include "platform/coredata/NSPersistentStoreDescription.h"
#include "platform/coredata/SQLiteStatement.h"
#include "platform/coredata/StoreError.h"
#include "platform/coredata/TableColumn.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/PropertyList.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>

namespace coredata {

namespace {

constexpr int64_t kStoreVersion = 1;

const char* columnType(NSAttributeType t) {
    switch (t) {
    case NSAttributeType::NSInteger16AttributeType:
    case NSAttributeType::NSInteger32AttributeType:
    case NSAttributeType::NSInteger64AttributeType:
    case NSAttributeType::NSBooleanAttributeType: return "INTEGER";
    case NSAttributeType::NSDecimalAttributeType:
    case NSAttributeType::NSDoubleAttributeType:
    case NSAttributeType::NSFloatAttributeType: return "FLOAT";
    case NSAttributeType::NSDateAttributeType: return "TIMESTAMP";
    case NSAttributeType::NSBinaryDataAttributeType:
    case NSAttributeType::NSUUIDAttributeType: return "BLOB";
    default: return "VARCHAR";
    }
}

// The statements that make the tables and indexes of `entities`, one after the other.
std::string tablesSQL(const std::vector<const NSEntityDescription*>& entities) {
    std::string sql;
    sql += "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);";
    sql += "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);";
    std::set<const NSEntityDescription*> roots;
    for (const NSEntityDescription* e : entities) roots.insert(e->rootEntity());
    for (const NSEntityDescription* root : roots) {
        std::string table = root->tableName();
        sql += "CREATE TABLE " + table + " ( Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER";
        for (const TableColumn& c : tableColumns(root))
            sql += ", " + c.name + " " + (c.attribute ? columnType(c.attribute->attributeType) : "INTEGER");
        sql += " );";
        for (const TableColumn& c : tableColumns(root))
            if (!c.attribute) sql += "CREATE INDEX " + table + "_" + c.name + "_INDEX ON " + table + " (" + c.name + ");";
        if (root->subentities().size()) sql += "CREATE INDEX " + table + "_Z_ENT_INDEX ON " + table + " (Z_ENT);";
        for (const NSEntityDescription* e : root->selfAndDescendants()) {
            if (e->superentity() && e->fetchIndexes().size() == e->superentity()->fetchIndexes().size()) continue;
            size_t inherited = e->superentity() ? e->superentity()->fetchIndexes().size() : 0;
            for (size_t i = inherited; i < e->fetchIndexes().size(); ++i) {
                const auto& idx = e->fetchIndexes()[i];
                std::string cols;
                for (const auto& el : idx.elements) {
                    const NSAttributeDescription* a = e->attributeNamed(el.property);
                    const NSRelationshipDescription* r = e->relationshipNamed(el.property);
                    std::string col = a ? a->columnName : (r ? r->columnName : std::string());
                    if (col.empty()) continue;
                    if (!cols.empty()) cols += ", ";
                    cols += col + (el.ascending ? "" : " DESC");
                }
                if (!cols.empty())
                    sql += "CREATE INDEX IF NOT EXISTS Z_" + std::string(e->name()) + "_" + idx.name + " ON " + table + " (" + cols + ");";
            }
        }
    }
    return sql;
}

// The metadata as a binary property list: the store's type, identifier and version, and the
// version hash of every entity of the model.
std::optional<std::string> metadataPropertyList(const NSManagedObjectModel& model, const std::string& identifier,
                                                std::string* error) {
    foundation::PropertyList::Dictionary hashes;
    for (const auto& [name, hash] : model.entityVersionHashesByName()) hashes.emplace(name, hash);
    foundation::PropertyList::Dictionary root;
    root.emplace("NSPersistenceFrameworkVersion", kStoreVersion);
    root.emplace("NSStoreModelVersionHashes", std::move(hashes));
    root.emplace("NSStoreType", NSSQLiteStoreType);
    root.emplace("NSStoreUUID", identifier);
    return foundation::PropertyListSerialization::dataWithPropertyList(root, foundation::PropertyListFormat::binary, error);
}

// What the first value of `column` that is not a UUID's 16 bytes is ("a blob of 15 bytes", "a
// value of type text"), into `misfit`; empty when there is none. False when the column cannot be read.
bool uuidColumnMisfit(sqlite3* db, const std::string& table, const std::string& column, std::string& misfit) {
    const std::string sql = "SELECT typeof(" + column + "), length(" + column + ") FROM " + table + " WHERE " + column +
                            " IS NOT NULL AND (typeof(" + column + ") <> 'blob' OR length(" + column + ") <> 16) LIMIT 1";
    SQLiteStatement statement(db, sql);
    sqlite3_stmt* st = statement.get();
    int rc = statement.prepared();
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        misfit = kind == "blob" ? "a blob of " + std::to_string(sqlite3_column_int64(st, 1)) + " bytes" : "a value of type " + kind;
        rc = SQLITE_DONE;
    }
    return rc == SQLITE_DONE;
}

// Why the store's own objects are not all tables; empty when they are. A view or a virtual table
// in their place would run the query or the module it names on every read (a view over an endless
// recursive query never answers), so a file with one is refused before anything reads it.
std::string ownObjectsMisfit(sqlite3* db, const std::set<const NSEntityDescription*>& roots) {
    std::vector<std::string> own{"Z_METADATA", "Z_PRIMARYKEY"};
    for (const NSEntityDescription* root : roots) own.push_back(root->tableName());
    for (const std::string& name : own) {
        std::string type;
        SQLiteStatement statement(db, "PRAGMA main.table_list(\"" + name + "\")");
        sqlite3_stmt* st = statement.get();
        int rc = statement.prepared();
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW && sqlite3_column_text(st, 2))
            type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return "the schema cannot be read: " + std::string(sqlite3_errmsg(db));
        if (rc == SQLITE_ROW && type != "table") return name + " is a " + type + ", not a table";
    }
    return {};
}

// The store's identifier from Z_METADATA into `identifier` (left as it is when there is none);
// why it cannot be had, or empty.
std::string readIdentifier(sqlite3* db, std::string& identifier) {
    SQLiteStatement statement(db, "SELECT Z_UUID FROM Z_METADATA ORDER BY Z_VERSION LIMIT 1");
    sqlite3_stmt* st = statement.get();
    const int rc = statement.prepared();
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        identifier = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (rc != SQLITE_OK) return std::string("Z_METADATA cannot be read: ") + sqlite3_errmsg(db);
    if (identifier.empty()) return "Z_METADATA has no store identifier";
    return {};
}

// Why the table of `root` does not hold the columns of its entities, or empty.
std::string tableMisfit(sqlite3* db, const NSEntityDescription* root) {
    std::string table = root->tableName();
    std::set<std::string> present;
    {
        SQLiteStatement statement(db, "PRAGMA table_info(" + table + ")");
        sqlite3_stmt* st = statement.get();
        while (statement.prepared() == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            present.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    if (present.empty()) return "the table " + table + " is missing";
    for (const char* fixed : {"Z_PK", "Z_ENT", "Z_OPT"})
        if (!present.count(fixed)) return "the column " + table + "." + fixed + " is missing";
    const std::vector<TableColumn> columns = tableColumns(root);
    for (const TableColumn& c : columns)
        if (!present.count(c.name)) return "the column " + table + "." + c.name + " is missing";
    // A UUID is 16 bytes; any other value in its column would read as a wrong identifier.
    for (const TableColumn& c : columns) {
        if (!c.attribute || c.attribute->attributeType != NSAttributeType::NSUUIDAttributeType) continue;
        std::string misfit;
        if (!uuidColumnMisfit(db, table, c.name, misfit))
            return "the column " + table + "." + c.name + " cannot be read: " + sqlite3_errmsg(db);
        if (!misfit.empty())
            return "the column " + table + "." + c.name + " of the UUID attribute " + c.attribute->name + " holds " +
                   misfit + ", not a UUID of 16 bytes";
    }
    return {};
}

// A row of Z_PRIMARYKEY. A number is a positive integer (rows are told apart by it, and a NULL, a
// text or a real would not match the rows' own numbers as it seems to).
struct Numbered {
    int64_t ent;
    int64_t super;
    bool valid;
};

// The rows of Z_PRIMARYKEY by entity name into `numbered`; why they cannot be had, or empty.
std::string readNumbered(sqlite3* db, std::map<std::string, Numbered>& numbered) {
    SQLiteStatement statement(db, "SELECT Z_ENT, Z_NAME, Z_SUPER FROM Z_PRIMARYKEY");
    sqlite3_stmt* st = statement.get();
    int rc = statement.prepared();
    if (rc == SQLITE_OK) rc = SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!sqlite3_column_text(st, 1)) continue;
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const bool valid = sqlite3_column_type(st, 0) == SQLITE_INTEGER && sqlite3_column_int64(st, 0) > 0 &&
                           (sqlite3_column_type(st, 2) == SQLITE_INTEGER || sqlite3_column_type(st, 2) == SQLITE_NULL);
        if (!numbered.emplace(name, Numbered{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), valid}).second)
            return "Z_PRIMARYKEY numbers the entity " + name + " twice";
    }
    if (rc != SQLITE_DONE) return std::string("Z_PRIMARYKEY cannot be read: ") + sqlite3_errmsg(db);
    return {};
}

// The number of every entity of `roots`' trees from `numbered` into `numbers`, each number given
// once and under the number of the entity's parent; why not, or empty.
std::string takeNumbers(const std::set<const NSEntityDescription*>& roots,
                        const std::map<std::string, Numbered>& numbered,
                        std::unordered_map<const NSEntityDescription*, int64_t>& numbers) {
    for (const NSEntityDescription* root : roots) {
        for (const NSEntityDescription* e : root->selfAndDescendants()) {
            auto it = numbered.find(e->name());
            if (it == numbered.end())
                return "Z_PRIMARYKEY has no number for the entity " + e->name() + " (table " + root->tableName() + ")";
            if (!it->second.valid) return "Z_PRIMARYKEY numbers the entity " + e->name() + " with no entity number";
            numbers[e] = it->second.ent;
        }
    }
    std::map<int64_t, const NSEntityDescription*> byNumber;
    for (const auto& [e, ent] : numbers) {
        auto [other, added] = byNumber.emplace(ent, e);
        if (!added)
            return "Z_PRIMARYKEY gives the entities " + other->second->name() + " and " + e->name() + " one number (" +
                   std::to_string(ent) + ")";
    }
    for (const auto& [e, ent] : numbers) {
        const NSEntityDescription* parent = e->superentity();
        int64_t super = numbered.at(e->name()).super;
        if (super != (parent ? numbers.at(parent) : 0))
            return "Z_PRIMARYKEY numbers the entity " + e->name() + " (" + std::to_string(ent) + ") under " +
                   std::to_string(super) + ", while the model puts it " +
                   (parent ? "under " + parent->name() + " (" + std::to_string(numbers.at(parent)) + ")"
                           : std::string("at the top"));
    }
    return {};
}

}  // namespace

bool StoreSchema::create(sqlite3* db, const NSManagedObjectModel& model, const std::vector<const NSEntityDescription*>& entities,
                         const std::string& path, NSError* error) {
    // Every step is checked and the first failure undoes them all: a file left with part of the
    // schema would hold tables, so the next open would check it instead of making it, and refuse.
    auto fail = [&](int64_t code, const std::string& why, int rc) {
        setError(error, storeError(code, why, path, rc));
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(NSSQLiteError, sqlite3_errmsg(db), rc);
    char* msg = nullptr;
    rc = sqlite3_exec(db, tablesSQL(entities).c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return fail(NSSQLiteError, why, rc);
    }
    // Entity numbers (the model's, which are the platform's for a new store) and metadata.
    // Each statement is finalized before a failure rolls the transaction back.
    std::string failure;
    {
        SQLiteStatement numbering(db, "INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (?, ?, ?, 0)");
        sqlite3_stmt* st = numbering.get();
        rc = numbering.prepared();
        for (auto e = model.entities().begin(); rc == SQLITE_OK && e != model.entities().end(); ++e) {
            sqlite3_bind_int64(st, 1, (*e)->entityNumber());
            sqlite3_bind_text(st, 2, (*e)->name().c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, (*e)->superentity() ? (*e)->superentity()->entityNumber() : 0);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = sqlite3_reset(st);
        }
        if (rc != SQLITE_OK) failure = sqlite3_errmsg(db);
    }
    if (rc != SQLITE_OK) return fail(NSSQLiteError, failure, rc);
    const std::string identifier = foundation::NSUUID::UUID().UUIDString();
    std::string why;
    std::optional<std::string> plist = metadataPropertyList(model, identifier, &why);
    if (!plist) return fail(NSPersistentStoreOpenError, "the store's metadata cannot be written: " + why, 0);
    {
        SQLiteStatement metadata(db, "INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (?, ?, ?)");
        sqlite3_stmt* st = metadata.get();
        rc = metadata.prepared();
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, kStoreVersion);
            sqlite3_bind_text(st, 2, identifier.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 3, plist->data(), static_cast<int>(plist->size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        if (rc != SQLITE_DONE) failure = sqlite3_errmsg(db);
    }
    if (rc != SQLITE_DONE) return fail(NSSQLiteError, failure, rc);
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(NSSQLiteError, sqlite3_errmsg(db), rc);
    identifier_ = identifier;
    numbers_.clear();
    return true;
}

bool StoreSchema::check(sqlite3* db, const std::vector<const NSEntityDescription*>& entities, const std::string& path,
                        NSError* error) {
    auto incompatible = [&](const std::string& why) {
        NSError e = storeError(NSPersistentStoreIncompatibleVersionHashError,
                               "The model used to open the store is incompatible with the one used to create the store", path);
        NSErrorUserInfo info = e.userInfo();
        info.set("NSDetailedErrorDescription", why);
        setError(error, NSError(NSCocoaErrorDomain, NSPersistentStoreIncompatibleVersionHashError, info));
        return false;
    };
    std::set<const NSEntityDescription*> roots;
    for (const NSEntityDescription* e : entities) roots.insert(e->rootEntity());
    if (std::string why = ownObjectsMisfit(db, roots); !why.empty()) return incompatible(why);
    if (std::string why = readIdentifier(db, identifier_); !why.empty()) return incompatible(why);
    for (const NSEntityDescription* root : roots)
        if (std::string why = tableMisfit(db, root); !why.empty()) return incompatible(why);
    // The entity numbers are the file's own: the platform numbers a model's entities its way, and
    // a store written earlier by this layer may number them otherwise. Rows are told apart by
    // them, so every entity whose rows can be in this store's tables needs its number, under the
    // number of its parent; a file that lacks one, or nests them otherwise, is refused rather than
    // read as the wrong entities. Entities that only other stores hold need nothing here.
    std::map<std::string, Numbered> numbered;
    if (std::string why = readNumbered(db, numbered); !why.empty()) return incompatible(why);
    if (std::string why = takeNumbers(roots, numbered, numbers_); !why.empty()) return incompatible(why);
    return true;
}

}  // namespace coredata
