// The store's layout of each table's rows (NSPersistentStore::Layout), for the files that read
// rows and the one that drops the layouts with the store.
#pragma once

#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/TableColumn.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace coredata {

// Where each entity's values sit in a row of its table, worked out once per table.
struct NSPersistentStore::Layout {
    std::vector<TableColumn> columns;
    std::string selectList;  // with the alias t0
    struct Positions {
        std::vector<int> attributes;     // result column of each attribute, -1 for none
        std::vector<int> relationships;  // result column of each to-one, -1 for none
    };
    std::unordered_map<int64_t, std::pair<const NSEntityDescription*, Positions>> byEntityNumber;
    mutable sqlite3_stmt* rowStatement = nullptr;   // one record by Z_PK; owned by `statements_`
    mutable sqlite3_stmt* rowsStatement = nullptr;  // records of kRowsPerRead keys; likewise
};

}  // namespace coredata
