// A statement prepared for one use, finalized when its owner goes, on every way out of the code
// that made it. The store's own kept statements live in the store (NSPersistentStore::prepare).
#pragma once

#include <sqlite3.h>

#include <string>

namespace coredata {

class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* db, const std::string& sql)
        : result_(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr)) {}
    ~SQLiteStatement() { sqlite3_finalize(statement_); }
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    sqlite3_stmt* get() const { return statement_; }
    // SQLite's result of preparing it: SQLITE_OK when the statement can run.
    int prepared() const { return result_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int result_;
};

}  // namespace coredata
