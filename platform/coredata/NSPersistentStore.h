// One loaded store: a SQLite file (or an in-memory database) laid out as the platform lays out its
// object stores, so that files written here and files written by the platform look alike:
//   - one table per root entity, "Z" + upper-cased entity name, with Z_PK INTEGER PRIMARY KEY,
//     Z_ENT INTEGER, Z_OPT INTEGER, then one column per attribute ("Z" + upper-cased name, a number
//     appended on collisions) and one INTEGER column per to-one relationship holding the target's
//     Z_PK; a to-many relationship has no column (its to-one inverse holds the link);
//   - column types INTEGER (integers, booleans), FLOAT (reals), TIMESTAMP (dates, REAL seconds since
//     2001-01-01 00:00:00 UTC), VARCHAR (texts), BLOB (bytes);
//   - indexes on every to-one column and on each <fetchIndex> of the model;
//   - Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX): the entities numbered from 1, each subentity
//     under its parent's number, the last Z_PK of each root entity; Z_METADATA (Z_VERSION, Z_UUID,
//     Z_PLIST): one row, the store's identifier and a binary property list of metadata;
//   - a subentity's rows live in its root entity's table, told apart by Z_ENT;
//   - journal mode WAL; columns are always read by name.
// A new (missing or empty) file gets that schema, with the model's entity numbers (parents before
// their subentities). An existing file is checked cheaply when it is added (header, page count
// against the file size, the tables and columns that the model needs, the entity numbers) and
// then read and written with the entity numbers it holds, which need not be the model's; a file
// that is not a database, is truncated, lacks a table or column, has a view or virtual table in
// place of one of its tables, or does not number every entity of its tables (with a positive
// integer of its own) under the right parent fails to load with an NSError. Nothing scans a table
// when a store is added.
//
// System code only sees the public face (type, URL, configuration, identifier). The rest is the
// engine that NSManagedObjectContext drives through the coordinator. Every call locks the store; any
// thread.
//
// Its parts: StoreSchema makes and checks the tables and knows the file's entity numbers,
// SQLQueryCompiler turns predicates and sort descriptors into SQL, ReadTransaction keeps the
// shared read transaction of a store opened for reading only, StoreFiles looks at the store's
// files (through the file-system door) before SQLite opens them, and StoreBinding moves values
// between records and statements. The store itself is in files by job: opening and the schema
// check (NSPersistentStore.cpp), the connection and the ways of reading (StoreConnection.cpp),
// reading rows (StoreRows.cpp) and saving (StoreSave.cpp). The store owns the connection.
#pragma once

#include "platform/coredata/NSError.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSPersistentStoreDescription.h"
#include "platform/coredata/ReadTransaction.h"
#include "platform/coredata/StoreSchema.h"
#include "platform/coredata/StoredValues.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace coredata {

class NSManagedObjectModel;

class NSPersistentStore {
public:
    ~NSPersistentStore();
    NSPersistentStore(const NSPersistentStore&) = delete;
    NSPersistentStore& operator=(const NSPersistentStore&) = delete;

    const std::string& type() const { return description_.type(); }
    const std::string& URL() const { return description_.URL(); }
    const std::optional<std::string>& configurationName() const { return description_.configuration(); }
    // The store's UUID (Z_METADATA.Z_UUID).
    const std::string& identifier() const { return schema_.identifier(); }
    bool holdsEntity(const NSEntityDescription* entity) const;

    // ---- Engine, used by the coordinator and contexts ----

    static std::shared_ptr<NSPersistentStore> open(std::shared_ptr<const NSManagedObjectModel> model,
                                                   const NSPersistentStoreDescription& description, NSError* error);
    // For a process that only reads stores another process writes (the widget host's extensions):
    // from then on a store file is opened for reading only, so that reading leaves every file of
    // the container as it was. Such a process never makes a store: a store file that is missing,
    // empty, holds no tables, or cannot be read without writing (its log's header is damaged, say)
    // fails to load with an NSError, and nothing falls back to a writing connection. A save still
    // works: it reopens the store for writing first (but not while another read-only connection of
    // the process has the same file open). Set once at start-up, before any store is opened; the
    // switch is the environment's `StoreSettings`.
    //
    // Reads of a store opened for reading only share one read transaction, that is one state of
    // the file, for at most kReadTransactionReuseTime: without a writer of its own process, such a connection
    // keeps the log index in its own memory and SQLite drops its page cache at the start of every
    // transaction, so that each read (a fetch, each group of faults) would read the same pages
    // from the file again. A thread of the store ends the transaction when that time is up, also
    // when nothing reads any more, so that a writer elsewhere is never kept from its checkpoints
    // for longer. Reads within the time may therefore miss what another process wrote meanwhile.
    static void setOpensExistingStoresForReadingOnly(bool readingOnly);
    static bool opensExistingStoresForReadingOnly();
    static constexpr std::chrono::milliseconds kReadTransactionReuseTime{100};

    // No read of a store runs longer than the read time of the store settings (a few seconds,
    // well under what the widget host waits for an answer): SQLite stops it, and the read answers
    // nothing. The wait for another connection's lock on the file is the lock wait beside it in the
    // store settings. A store whose read once ran out of time is not read again by this process, so that
    // whatever made it that slow costs one read, not every read of every request. Writes are not
    // bounded (the host app's saves may legitimately be long).

    // Only rows whose Z_ENT numbers an entity of their table are read: a row of no known entity
    // (NULL, a text, a number of no entity or of another table's entity) is left out of every
    // answer, as if it were not there.
    struct Row {
        const NSEntityDescription* entity = nullptr;  // the row's own entity (by Z_ENT)
        int64_t pk = 0;
        int64_t opt = 0;
        bool hasValues = false;
        std::vector<AttributeValue> values;  // by attribute index of `entity`
        std::vector<int64_t> toOne;          // by relationship index of `entity`; 0 = none
    };

    // Rows of `entity` and its subentities matching the request's predicate, in its order, with its
    // limit and offset (as given here: the context may widen them). Throws NSException for a key
    // path the entity does not have; SQLite failures give nothing and set `error`.
    std::vector<Row> fetch(const NSFetchRequest& request, const NSEntityDescription* entity, uint64_t limit,
                           uint64_t offset, NSError* error);
    std::optional<uint64_t> count(const NSFetchRequest& request, const NSEntityDescription* entity, NSError* error);
    // One row by primary key, from the table of `entity` (any entity of the table).
    std::optional<Row> row(const NSEntityDescription* entity, int64_t pk);
    // The rows of up to kRowsPerRead primary keys of the table of `root`, in no particular order;
    // keys without a row are left out.
    static constexpr size_t kRowsPerRead = 64;
    std::vector<Row> rows(const NSEntityDescription* root, const std::vector<int64_t>& pks);
    // Rows whose to-one `relationship` (declared on its entity) holds `pk`, by Z_PK.
    std::vector<Row> rowsReferencing(const NSRelationshipDescription& relationship, const NSEntityDescription* owner,
                                     int64_t pk);

    // The values of `keyPaths` (attributes of `entity`, or through its to-one relationships:
    // "session.time") of each row of `entity` whose to-one `relationship` holds `pk`, by Z_PK, as
    // rowsReferencing finds them, handed to `each` one row at a time (false stops the read). No row
    // is kept, so the memory a read takes does not grow with the rows. `each` must not read this
    // store. Throws NSException for a key path `entity` does not have; false (with `error`) when
    // the read failed or ran out of time.
    bool enumerateReferencing(const NSRelationshipDescription& relationship, const NSEntityDescription* entity, int64_t pk,
                              const std::vector<std::string>& keyPaths,
                              const std::function<bool(const StoredValues&)>& each, NSError* error);

    struct PendingInsert {
        size_t index;
    };
    using SQLValue = std::variant<std::monostate, int64_t, double, std::string, NSData, PendingInsert>;
    // How an attribute's value is stored: numbers as integers or reals as they were made, dates as
    // seconds since the reference date, absent numbers as NULL.
    static SQLValue sqlValue(const AttributeValue& value);
    struct ColumnValue {
        const std::string* column;
        SQLValue value;
    };
    struct SaveBatch {
        struct Insert {
            const NSEntityDescription* entity;
            std::vector<ColumnValue> columns;
            int64_t assignedPK = 0;  // out
        };
        struct Update {
            const NSEntityDescription* entity;
            int64_t pk;
            int64_t expectedOpt;
            bool checkOpt;  // fail when another writer changed the row since it was read
            std::vector<ColumnValue> columns;
        };
        struct Delete {
            const NSEntityDescription* entity;
            int64_t pk;
        };
        std::vector<Insert> inserts;
        std::vector<Update> updates;
        std::vector<Delete> deletes;
        // Out: every row removed (cascades included) and every row whose link was cleared.
        std::vector<std::pair<const NSEntityDescription*, int64_t>> removed;
        std::vector<std::pair<const NSEntityDescription*, int64_t>> touched;
    };
    // One transaction: primary keys for the inserts (Z_PRIMARYKEY.Z_MAX), rows written, deletes
    // with their rules (nullify links to the deleted row, cascade, deny). All or nothing.
    bool save(SaveBatch& batch, NSError* error);

private:
    NSPersistentStore() = default;
    struct Layout;
    const Layout& layout(const NSEntityDescription* root) const;
    bool openFile(NSError* error);
    // With the connection open: makes the object store's tables in an empty file, or checks those
    // of a file that holds a store against the model.
    bool adoptSchema(NSError* error);
    bool connect(bool readOnly, sqlite3** db, NSError* error);
    // How a connection that only reads opens the file, chosen from the log and log index beside it
    // (see connect).
    enum class ReadingMode {
        fileAlone,    // no log, or one without frames: the file as it is, no locks, no companions
        sharedIndex,  // log and log index: the index opened read only, or built in memory
        ownIndex,     // a log without its index: SQLite makes the index file and recovers into it
        locked,       // a rollback journal with content: read only, with the file's locks
    };
    struct LogState {
        ReadingMode mode = ReadingMode::fileAlone;
        bool logExists = false;
        uint64_t logDevice = 0;
        uint64_t logInode = 0;
    };
    // Whether a connection opened for `a` still fits the files as `b` finds them.
    static bool sameFiles(const LogState& a, const LogState& b);
    // The log state beside the store file, or nothing (with `error`) when it cannot be read
    // without writing.
    std::optional<LogState> logState(NSError* error) const;
    // Before a new read transaction: reopens the reading connection when the files beside the
    // store changed so that its way of reading no longer fits (a log appeared, was replaced, ...).
    void followLogChanges();
    // Opens the reading connection for the files as they are now and reads the schema through it.
    // When that fails and the files beside the store changed meanwhile (a writer closing its last
    // connection removes its log and index), it looks again and retries, a few times.
    bool connectForReading(NSError* error);
    static constexpr int kReadingAttempts = 4;
    // Closes the connection and drops every statement prepared on it.
    void disconnect();
    bool holdsTables(std::string* why);
    // Reopens a store opened for reading as a writer (before its first write).
    bool makeWritable(NSError* error);
    // Drops the statements that the table layouts keep (they belong to `statements_`).
    void forgetKeptStatements();
    // With `mutex_` held, before a read: a store opened for reading only begins its shared read
    // transaction, or a new one when the current one is older than kReadTransactionReuseTime.
    void beginReading();
    // The read time of one read: begun by a read, ended with it; a read within
    // a read keeps the outer one's time.
    class ReadClock {
    public:
        explicit ReadClock(NSPersistentStore& store);
        ~ReadClock();
        ReadClock(const ReadClock&) = delete;
        ReadClock& operator=(const ReadClock&) = delete;

    private:
        NSPersistentStore& store_;
        std::chrono::steady_clock::time_point previous_;
    };
    static int progress(void* store);
    static constexpr int kProgressSteps = 1000;
    // False (with `error`) once a read of the store ran out of time, or when the open ReadDeadline
    // has passed.
    bool readable(NSError* error) const;
    // Once the store is left out for running out of time: the "Unresolved error" line, as for any
    // other way of leaving a store out, and the open deadlines told.
    void reportOutOfTime() const;
    NSError outOfTimeError() const;
    sqlite3_stmt* prepare(const std::string& sql, NSError* error);
    // The statement kept in `kept` (a slot of a table's layout): prepared from `sql()` the first
    // time, reset with its bindings cleared after that. Null when it cannot be prepared.
    template <class MakeSQL>
    sqlite3_stmt* keptStatement(sqlite3_stmt*& kept, MakeSQL&& sql);
    Row readRow(sqlite3_stmt* st, const NSEntityDescription* table, int firstColumn, bool withValues) const;
    bool deleteRow(const NSEntityDescription* entity, int64_t pk, SaveBatch& batch, int depth, NSError* error);
    // The steps of save, inside its transaction. Each fails with `error` set or with `failedRC`,
    // the SQLite result of the statement that failed.
    using KeyMaxima = std::map<const NSEntityDescription*, int64_t>;  // by root entity
    bool assignKeys(SaveBatch& batch, KeyMaxima& maxByRoot, NSError* error);
    bool writeInserts(SaveBatch& batch, int& failedRC, NSError* error);
    bool writeUpdates(SaveBatch& batch, int& failedRC, NSError* error);
    bool storeKeyMaxima(const KeyMaxima& maxByRoot, int& failedRC, NSError* error);
    // Z_ENT of an entity in this file.
    int64_t entityNumber(const NSEntityDescription* entity) const;
    std::string entityFilter(const NSEntityDescription* entity, bool includesSubentities) const;
    // The WHERE and ORDER BY of the rows of `entity` whose to-one `relationship` holds the one
    // parameter, in store order: one condition, so that both ways of reading a set agree.
    std::string referencingCondition(const NSRelationshipDescription& relationship, const NSEntityDescription* entity) const;

    std::shared_ptr<const NSManagedObjectModel> model_;
    NSPersistentStoreDescription description_;
    std::vector<const NSEntityDescription*> entities_;  // held by this store
    // The identifier and entity numbers of the file (a store keeps the numbers it was made with).
    StoreSchema schema_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;  // opened for reading only, until the first write
    LogState logState_;      // what the reading connection was opened for
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    mutable std::unordered_map<const NSEntityDescription*, std::unique_ptr<Layout>> layouts_;  // by root entity
    std::chrono::milliseconds readTime_{0};  // from the store settings, when the store is opened
    std::chrono::milliseconds lockWait_{0};  // likewise
    std::chrono::steady_clock::time_point readUntil_ = std::chrono::steady_clock::time_point::max();
    // A read ran out of time (its own or the open ReadDeadline's): the store is read no more.
    mutable bool outOfTime_ = false;
    bool opened_ = false;                  // opened and added: running out of time now leaves it out
    mutable bool reportedOutOfTime_ = false;  // the line that says it was left out is written
    std::recursive_mutex mutex_;
    // The shared read transaction of a store opened for reading only (after `mutex_` and `db_`,
    // which it uses until it is gone).
    ReadTransaction reading_{mutex_, db_, kReadTransactionReuseTime};
};

}  // namespace coredata
