// The tables of a store's file and what they say about it: made for a new file, checked in an
// existing one, and the entity numbers and store identifier that either way leaves the store with.
//   - one table per root entity with its columns (TableColumn.h) and indexes: one per to-one
//     link, one on Z_ENT when the table holds subentities, one per fetch index of the model;
//   - Z_PRIMARYKEY numbers the entities (each subentity under its parent) and holds the last Z_PK
//     of each root entity; Z_METADATA holds the store's identifier and its metadata as a binary
//     property list.
// A new file gets the model's entity numbers; an existing one keeps the numbers it was made with,
// which need not be the model's, so the store asks here for the number of an entity in its file.
#pragma once

#include "platform/coredata/NSError.h"
#include "platform/coredata/NSManagedObjectModel.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace coredata {

class StoreSchema {
public:
    // Makes the tables of `entities` (and the numbers of every entity of the model, and the
    // metadata) in the database `db`, which holds no tables, in one transaction: on any failure
    // nothing of it stays, and `error` holds SQLite's message. `path` is the file, for errors.
    bool create(sqlite3* db, const NSManagedObjectModel& model, const std::vector<const NSEntityDescription*>& entities,
                const std::string& path, NSError* error);
    // Checks that the file's tables hold `entities` (every table and column, every entity numbered
    // under its parent) and reads its identifier and entity numbers. Reads nothing but the schema,
    // Z_METADATA and Z_PRIMARYKEY: no table is scanned.
    bool check(sqlite3* db, const std::vector<const NSEntityDescription*>& entities, const std::string& path, NSError* error);

    // The store's UUID (Z_METADATA.Z_UUID).
    const std::string& identifier() const { return identifier_; }
    // Z_ENT of an entity in this file.
    int64_t entityNumber(const NSEntityDescription* entity) const {
        auto it = numbers_.find(entity);
        return it == numbers_.end() ? entity->entityNumber() : it->second;
    }

private:
    std::string identifier_;
    // Z_ENT of every entity whose rows the store's tables can hold, as an existing file numbers
    // them; empty for a file made here, which numbers them as the model does.
    std::unordered_map<const NSEntityDescription*, int64_t> numbers_;
};

}  // namespace coredata
