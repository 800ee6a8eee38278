// Writing records: one save's keys, inserts, updates and deletes, in one transaction.
#include "platform/coredata/NSPersistentStore.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/StoreBinding.h"
#include "platform/coredata/StoreError.h"

#include <sqlite3.h>

#include <cstdint>

namespace coredata {

namespace {

// Runs a prepared statement once and resets it for the next values; false, with SQLite's code in
// `failedRC`, when the step fails.
bool stepOnce(sqlite3_stmt* st, int& failedRC) {
    // The reset comes before the result is looked at, so the statement is ready for the next
    // values even when the step failed.
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return true;
    failedRC = rc;
    return false;
}

}  // namespace

// Deletes one record after applying each of its relationships' delete rules, recording in `batch`
// what it removed and which other records it changed.
bool NSPersistentStore::deleteRow(const NSEntityDescription* entity, int64_t pk, SaveBatch& batch, int depth, NSError* error) {
    // A record already removed in this save, matched by root entity and key, is done; this also
    // ends cascades that lead back to their start, such as A cascading to B and B back to A.
    for (const auto& r : batch.removed)
        if (r.first->rootEntity() == entity->rootEntity() && r.second == pk) return true;
    // Cascades nested deeper than 64 levels fail the save instead of recursing further.
    if (depth > 64) {
        setError(error, storeError(NSPersistentStoreSaveError, "delete rules nested too deeply", description_.URL()));
        return false;
    }
    std::optional<Row> current = row(entity, pk);
    if (!current) return true;  // already gone
    // The stored row's entity replaces the given one, so a subentity's own relationships and table
    // are used.
    entity = current->entity;
    // Recorded before the rules run so that a cascade leading back here stops at the check above.
    batch.removed.emplace_back(entity, pk);
    for (size_t i = 0; i < entity->relationships().size(); ++i) {
        const NSRelationshipDescription& r = entity->relationships()[i];
        const NSRelationshipDescription* inv = r.inverseRelationship;
        std::vector<std::pair<const NSEntityDescription*, int64_t>> targets;
        if (r.toMany) {
            // A to-many's targets are found through its inverse's column in the destination's
            // rows, so a to-many reached here needs an inverse.
            for (const Row& t : rowsReferencing(*inv, r.destinationEntity, pk)) targets.emplace_back(t.entity, t.pk);
        } else if (current->toOne[i]) {
            targets.emplace_back(r.destinationEntity, current->toOne[i]);
        }
        if (targets.empty()) continue;
        switch (r.deleteRule) {
        case NSDeleteRule::NSDenyDeleteRule:
            // Deny fails the whole save when the relationship has any object; save then rolls back
            // what was already written.
            setError(error, storeError(NSManagedObjectValidationError,
                                       "The object of entity " + entity->name() + " cannot be deleted while its " + r.name +
                                           " has objects",
                                       description_.URL()));
            return false;
        case NSDeleteRule::NSCascadeDeleteRule:
            // Each target is deleted under its own rules, one level deeper.
            for (const auto& [e, tpk] : targets)
                if (!deleteRow(e, tpk, batch, depth + 1, error)) return false;
            break;
        case NSDeleteRule::NSNullifyDeleteRule:
            // Links held by the other side (its to-one inverse) are cleared.
            if (inv && !inv->toMany) {
                // The `inv->columnName = ?` condition leaves a target that now links elsewhere
                // untouched; Z_OPT is raised so that an update checking the old version fails with
                // a merge error.
                std::string sql = "UPDATE " + r.destinationEntity->tableName() + " SET " + inv->columnName +
                                  " = NULL, Z_OPT = Z_OPT + 1 WHERE Z_PK = ? AND " + inv->columnName + " = ?";
                sqlite3_stmt* st = prepare(sql, error);
                if (!st) return false;
                for (const auto& [e, tpk] : targets) {
                    sqlite3_bind_int64(st, 1, tpk);
                    sqlite3_bind_int64(st, 2, pk);
                    if (sqlite3_step(st) != SQLITE_DONE) {
                        setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL()));
                        sqlite3_reset(st);
                        return false;
                    }
                    sqlite3_reset(st);
                    // Each nullified target is listed in `touched`.
                    batch.touched.emplace_back(e, tpk);
                }
            }
            break;
        // No action leaves the other side's links as they are.
        case NSDeleteRule::NSNoActionDeleteRule: break;
        }
    }
    // Runs only after every rule succeeded, so a deny or failure above leaves this row in place.
    sqlite3_stmt* st = prepare("DELETE FROM " + entity->tableName() + " WHERE Z_PK = ?", error);
    if (!st) return false;
    sqlite3_bind_int64(st, 1, pk);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
        return false;
    }
    return true;
}

// Writes one batch in one transaction: keys, inserts, updates, deletes and key maxima, in that
// order; any failure rolls all of it back.
bool NSPersistentStore::save(SaveBatch& batch, NSError* error) {
    std::lock_guard lock(mutex_);
    // Keeps the first error already set, rolls back, and undoes the batch's results (keys back to
    // 0, removed and touched emptied), since none of it was written.
    auto fail = [&](int rc, const std::string& why) {
        if (error && error->domain().empty())
            *error = storeError(NSPersistentStoreSaveError, why.empty() ? sqlite3_errmsg(db_) : why, description_.URL(), rc);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        for (auto& ins : batch.inserts) ins.assignedPK = 0;
        batch.removed.clear();
        batch.touched.clear();
        return false;
    };
    // Cleared so that an empty domain means no error yet, which `fail` and the check below rely
    // on.
    if (error) *error = NSError();
    if (!makeWritable(error)) {
        if (error && error->domain().empty())
            *error = storeError(NSPersistentStoreSaveError, "the store cannot be written to", description_.URL(), SQLITE_CANTOPEN);
        // No transaction is open yet, so there is nothing to roll back.
        return false;
    }
    // IMMEDIATE takes the write lock at once, so the Z_MAX values assignKeys reads stay current
    // until COMMIT.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "");

    // Each step leaves `rc` 0 when it fails with `error` already saying why.
    KeyMaxima maxByRoot;
    rc = 0;
    // Keys come first because writeInserts binds each insert's assignedPK.
    if (!assignKeys(batch, maxByRoot, error) || !writeInserts(batch, rc, error) || !writeUpdates(batch, rc, error))
        return fail(rc, "");
    // Deletes run after inserts and updates, each applying delete rules that may cascade.
    for (auto& del : batch.deletes)
        if (!deleteRow(del.entity, del.pk, batch, 0, error)) return fail(0, "");
    // Key maxima are written last, once every key of the batch has been given.
    if (!storeKeyMaxima(maxByRoot, rc, error)) return fail(rc, "");
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "");
    return true;
}

// Primary keys for the inserts: the root entity's Z_MAX, counted up (`maxByRoot` holds the last
// key given per root).
bool NSPersistentStore::assignKeys(SaveBatch& batch, KeyMaxima& maxByRoot, NSError* error) {
    // One prepared query serves every root; it is reset and rebound per root.
    sqlite3_stmt* st = prepare("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = ?", error);
    if (!st) return false;
    for (auto& ins : batch.inserts) {
        const NSEntityDescription* root = ins.entity->rootEntity();
        auto it = maxByRoot.find(root);
        // Z_MAX is read once per root, whose subentities share its table and counter; with no
        // Z_PRIMARYKEY row the count starts from 0.
        if (it == maxByRoot.end()) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, entityNumber(root));
            int64_t m = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
            it = maxByRoot.emplace(root, m).first;
        }
        // Example: a Z_MAX of 41 and three inserts of one root give keys 42, 43 and 44, leaving 44
        // in maxByRoot.
        ins.assignedPK = ++it->second;
    }
    sqlite3_reset(st);
    return true;
}

// One row per insert, with its key, entity number and columns.
bool NSPersistentStore::writeInserts(SaveBatch& batch, int& failedRC, NSError* error) {
    for (auto& ins : batch.inserts) {
        // Z_OPT starts at 1 for a new row.
        std::string cols = "Z_PK, Z_ENT, Z_OPT", marks = "?, ?, 1";
        for (const auto& c : ins.columns) {
            cols += ", " + *c.column;
            marks += ", ?";
        }
        // Each insert prepares its own text, as inserts can differ in their columns.
        sqlite3_stmt* st = prepare("INSERT INTO " + ins.entity->tableName() + " (" + cols + ") VALUES (" + marks + ")", error);
        if (!st) return false;
        sqlite3_bind_int64(st, 1, ins.assignedPK);
        // The entity's own number, not its root's, so that readRow later finds the right
        // subentity.
        sqlite3_bind_int64(st, 2, entityNumber(ins.entity));
        int i = 3;
        // Column values take the marks from 3 on, in the order of `cols`.
        for (const auto& c : ins.columns) bindValue(st, i++, c.value, &batch.inserts);
        if (!stepOnce(st, failedRC)) return false;
    }
    return true;
}

// The changed columns of each update. An update that checks Z_OPT fails with a merge error when
// another writer changed the row since it was read.
bool NSPersistentStore::writeUpdates(SaveBatch& batch, int& failedRC, NSError* error) {
    for (auto& up : batch.updates) {
        std::string sets;
        // Each set ends with ", " so the Z_OPT increment follows: columns A and B give SET A = ?,
        // B = ?, Z_OPT = Z_OPT + 1.
        for (const auto& c : up.columns) sets += *c.column + " = ?, ";
        std::string sql = "UPDATE " + up.entity->tableName() + " SET " + sets + "Z_OPT = Z_OPT + 1 WHERE Z_PK = ?";
        if (up.checkOpt) sql += " AND Z_OPT = ?";
        sqlite3_stmt* st = prepare(sql, error);
        if (!st) return false;
        int i = 1;
        for (const auto& c : up.columns) bindValue(st, i++, c.value, &batch.inserts);
        sqlite3_bind_int64(st, i++, up.pk);
        // Binding order: changed columns, then the key, then the expected version.
        if (up.checkOpt) sqlite3_bind_int64(st, i++, up.expectedOpt);
        if (!stepOnce(st, failedRC)) return false;
        // No changed row means the version differs or the row is gone, and either is reported as a
        // merge conflict; without checkOpt the count of changed rows is not looked at.
        if (up.checkOpt && sqlite3_changes(db_) == 0) {
            NSErrorUserInfo info;
            info.set("NSLocalizedDescription", "Could not merge changes.");
            // conflictList names the entity and key, such as "Item p12" for key 12.
            info.set("conflictList", up.entity->name() + " p" + std::to_string(up.pk));
            if (error) *error = NSError(NSCocoaErrorDomain, NSManagedObjectMergeError, info);
            return false;
        }
    }
    return true;
}

// The last key given per root entity, written back to Z_PRIMARYKEY.
bool NSPersistentStore::storeKeyMaxima(const KeyMaxima& maxByRoot, int& failedRC, NSError* error) {
    sqlite3_stmt* st = prepare("UPDATE Z_PRIMARYKEY SET Z_MAX = ? WHERE Z_ENT = ?", error);
    if (!st) return false;
    // Only roots given keys in this batch are written; a root without a Z_PRIMARYKEY row changes
    // nothing.
    for (const auto& [root, max] : maxByRoot) {
        sqlite3_bind_int64(st, 1, max);
        sqlite3_bind_int64(st, 2, entityNumber(root));
        if (!stepOnce(st, failedRC)) return false;
    }
    return true;
}

}  // namespace coredata
