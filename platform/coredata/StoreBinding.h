// Values between the store's records and SQLite: a column read as an attribute's value, and a
// value bound to a statement's parameter.
#pragma once

#include "platform/coredata/NSPersistentStore.h"

#include <vector>

namespace coredata {

// The value of column `col` of the current row as attribute `a` holds it (NULL is no value).
AttributeValue readValue(sqlite3_stmt* st, int col, const NSAttributeDescription& a);
// The same for a number attribute (integer, boolean, real, decimal); absent for any other.
foundation::NSNumber readNumber(sqlite3_stmt* st, int col, const NSAttributeDescription& a);
// Binds `v` to parameter `index`; a pending insert binds the key that insert was given.
int bindValue(sqlite3_stmt* st, int index, const NSPersistentStore::SQLValue& v,
              const std::vector<NSPersistentStore::SaveBatch::Insert>* inserts = nullptr);

}  // namespace coredata
