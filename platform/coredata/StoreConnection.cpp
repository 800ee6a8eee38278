// The store's connection to its file: opening it for writing or for reading only (chosen from the
// files beside the store), following those files between reads, the read clock and statements.
#include "platform/coredata/NSPersistentStore.h"
#include "platform/coredata/ReadDeadline.h"

#include "platform/coredata/NSSortDescriptor.h"
#include "platform/coredata/SQLQueryCompiler.h"
#include "platform/coredata/SQLiteStatement.h"
#include "platform/coredata/StoreError.h"
#include "platform/coredata/StoreFiles.h"
#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PercentEncoding.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace coredata {

namespace {

int caseInsensitiveCollate(void*, int la, const void* a, int lb, const void* b) {
    return NSSortDescriptor::caseInsensitiveCompare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                                                    std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

}  // namespace

// Opens a connection with this layer's settings. Written to, a store is kept in WAL mode, and its
// log and log index stay on disk when the store closes, as the platform leaves them: the next open
// (every widget process) does not create them again, and a backup finds all three files.
//
// Read only, the connection must leave every byte of every file as it found it, create no file
// that SQLite could do without, and still see every committed record. SQLite left to itself does
// not: a read-only connection to a WAL store creates the log when there is none, and it truncates
// and rebuilds an existing log index when no other connection has it open. So the files beside
// the store decide how it is opened (logState):
//   - no log, or a log without a whole frame and no index, and no rollback journal with content:
//     everything committed is in the store file, which is opened "immutable": read as it is,
//     without locks and without log or index;
//   - no log but a rollback journal with content (a store the host app keeps in rollback mode,
//     while it writes or after it was stopped mid-transaction): the store file may hold pages
//     that were never committed, so it is opened read only with its locks ("mode=ro"); SQLite
//     then waits for a live writer and refuses a journal that would have to be rolled back,
//     which fails the load: the store is not shown rather than shown with uncommitted records;
//   - a log and its index: the index is opened read only ("readonly_shm"). SQLite then reads a
//     live writer's index without touching it, and when no writer has the store open it rebuilds
//     the index from the log in its own memory. A writer coming and going meanwhile is safe: the
//     reader holds the lock that keeps a checkpoint from overwriting what it reads, and it
//     rechecks the log's header before trusting its private index;
//   - a log with frames but no index (a writer that stopped without closing, its index removed):
//     the frames can only be found through an index, and SQLite cannot build one in memory when
//     there is no index file, so it is let make the index file and recover into it. That new file
//     is the one thing a reading process may add; the log and the store file are only read.
// A log whose header is not one SQLite wrote makes the store unreadable without writing: SQLite
// would drop the log (and loop on a private index that never matches it); the store fails to load.
// A read-only connection never checkpoints (not even when it closes), so neither the store file
// nor the log change. An immutable connection does not see a writer that starts later: before
// each read transaction the files are looked at again and the connection is reopened when they
// call for another way of reading (followLogChanges), so such a writer's checkpoints can only
// overlap the one short transaction that was already running.
bool NSPersistentStore::connect(bool readOnly, sqlite3** db, NSError* error) {
    const bool memory = description_.type() == NSInMemoryStoreType;
    const std::string& path = description_.URL();
    std::string name = memory ? std::string(":memory:") : path;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (readOnly) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        // The path as a URI path: every byte but the unreserved characters and "/" encoded.
        static const std::string kPathCharacters = std::string(foundation::URLUnreservedCharacterSet) + "/";
        name = "file:" + foundation::stringByAddingPercentEncodingWithAllowedCharacters(path, kPathCharacters);
        switch (logState_.mode) {
        case ReadingMode::fileAlone: name += "?immutable=1"; break;
        case ReadingMode::sharedIndex: name += "?readonly_shm=1"; break;
        case ReadingMode::ownIndex:
        case ReadingMode::locked: name += "?mode=ro"; break;
        }
    }
    int rc = sqlite3_open_v2(name.c_str(), db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, storeError(NSPersistentStoreOpenError, *db ? sqlite3_errmsg(*db) : "cannot open the store", path, rc));
        return false;
    }
    sqlite3_extended_result_codes(*db, 0);
    // A reader waits for a writer's lock no longer than it may read.
    const std::chrono::milliseconds wait = readOnly ? std::min(readTime_, lockWait_) : lockWait_;
    sqlite3_busy_timeout(*db, static_cast<int>(std::clamp<int64_t>(wait.count(), 0, std::numeric_limits<int>::max())));
    sqlite3_progress_handler(*db, kProgressSteps, &NSPersistentStore::progress, this);
    sqlite3_create_collation(*db, SQLQueryCompiler::kCaseInsensitiveCollation, SQLITE_UTF8, nullptr, caseInsensitiveCollate);
    if (readOnly) sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (memory || readOnly) return true;
    int persist = 1;
    sqlite3_file_control(*db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    char* msg = nullptr;
    rc = sqlite3_exec(*db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &msg);
    // A size limit makes the last connection to close empty the log once it has checkpointed it.
    // Without one the log keeps its frames, and every later open reads all of them again to
    // rebuild the index (and every later close copies them back into the file), which on a store
    // of a few years costs more than everything else an open does.
    if (rc == SQLITE_OK) rc = sqlite3_exec(*db, "PRAGMA journal_size_limit=4194304", nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        setError(error, storeError(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? NSFileReadCorruptFileError : NSSQLiteError,
                                   msg ? msg : sqlite3_errstr(rc), path, rc));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

std::optional<NSPersistentStore::LogState> NSPersistentStore::logState(NSError* error) const {
    const std::string& path = description_.URL();
    const auto files = foundation::currentFileSystem();
    auto notRegular = [&](const std::string& name) -> std::optional<LogState> {
        setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", name, SQLITE_CANTOPEN));
        return std::nullopt;
    };
    LogState state;
    // A rollback journal with content belongs to a writer that is still writing or was stopped
    // before it committed: the store file may hold its uncommitted pages. Read as it is
    // (immutable), the file would show them; read with its locks, SQLite waits for a live writer
    // and refuses a journal that would have to be rolled back (a read-only connection cannot),
    // after its own rules of when a journal is hot. An empty journal is none.
    auto withJournal = [&](LogState s) -> std::optional<LogState> {
        if (s.mode != ReadingMode::fileAlone) return s;
        const foundation::FileStatus journal = files->status(path + "-journal");
        if (!journal.exists()) return s;
        if (!journal.regular()) return notRegular(path + "-journal");
        if (journal.size > 0) s.mode = ReadingMode::locked;
        return s;
    };
    const foundation::FileStatus log = files->status(path + "-wal");
    if (!log.exists()) return withJournal(state);
    if (!log.regular()) return notRegular(path + "-wal");
    state.logExists = true;
    state.logDevice = log.device;
    state.logInode = log.inode;
    bool holdsFrames = false;
    if (log.size >= kLogHeaderBytes) {
        const auto header = files->readFileStart(path + "-wal", kLogHeaderBytes);
        if (!header.bytes || !validLogHeader(*header.bytes, log.size, holdsFrames)) {
            setError(error, storeError(NSFileReadCorruptFileError, "the store's log has a damaged header", path + "-wal",
                                       SQLITE_CORRUPT));
            return std::nullopt;
        }
    }
    const foundation::FileStatus index = files->status(path + "-shm");
    if (index.exists()) {
        if (!index.regular()) return notRegular(path + "-shm");
        state.mode = ReadingMode::sharedIndex;
    } else {
        state.mode = holdsFrames ? ReadingMode::ownIndex : ReadingMode::fileAlone;
    }
    return withJournal(state);
}

void NSPersistentStore::followLogChanges() {
    NSError ignored;
    std::optional<LogState> now = logState(&ignored);
    if (now && sameFiles(logState_, *now) && db_) return;
    disconnect();
    connectForReading(nullptr);
}

bool NSPersistentStore::sameFiles(const LogState& was, const LogState& now) {
    // A connection that made its own index reads through it like any other: the index file it
    // created is no reason to reopen.
    return now.logExists == was.logExists && now.logDevice == was.logDevice && now.logInode == was.logInode &&
           (now.mode == was.mode || (was.mode == ReadingMode::ownIndex && now.mode == ReadingMode::sharedIndex));
}

bool NSPersistentStore::connectForReading(NSError* error) {
    for (int attempt = 1;; ++attempt) {
        NSError failure;
        std::optional<LogState> looked = logState(&failure);
        if (!looked) {
            setError(error, failure);
            return false;
        }
        logState_ = *looked;
        if (const auto& hook = foundation::Environment::current().setting<StoreSettings>().afterLookingAtFiles)
            hook(description_.URL());
        if (connect(true, &db_, &failure)) {
            std::string why;
            if (holdsTables(&why)) return true;
            failure = storeError(NSPersistentStoreOpenError, "The store cannot be read without writing to it: " + why,
                                 description_.URL(), SQLITE_CANTOPEN);
        }
        disconnect();
        // SQLite reports files that went away between looking and opening (a writer closing its
        // last connection removes its log and index) as a store it cannot open; looked at again,
        // such a store reads well.
        NSError ignored;
        std::optional<LogState> now = logState(&ignored);
        if (!now || sameFiles(*looked, *now) || attempt == kReadingAttempts) {
            setError(error, failure);
            return false;
        }
    }
}

void NSPersistentStore::disconnect() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    forgetKeptStatements();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Whether the connection can read the schema and finds tables in it; if not, why.
bool NSPersistentStore::holdsTables(std::string* why) {
    ReadClock clock(*this);
    SQLiteStatement statement(db_, "SELECT count(*) FROM sqlite_master WHERE type='table'");
    sqlite3_stmt* st = statement.get();
    int rc = statement.prepared();
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    const bool any = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) > 0;
    if (!any && why) *why = rc == SQLITE_ROW ? "it holds no tables" : sqlite3_errmsg(db_);
    return any;
}

void NSPersistentStore::beginReading() {
    if (!readOnly_) return;
    reading_.begin([this] { followLogChanges(); });
}

bool NSPersistentStore::makeWritable(NSError* error) {
    if (!readOnly_) return true;
    reading_.end();
    // The reading connection is closed first: connections of one process to one file share its
    // log index, and while the reading one has it open read only, a writer opened beside it could
    // not write either.
    disconnect();
    if (connect(false, &db_, error)) {
        readOnly_ = false;
        return true;
    }
    // Still readable as before.
    disconnect();
    connectForReading(nullptr);
    return false;
}

NSPersistentStore::ReadClock::ReadClock(NSPersistentStore& store) : store_(store), previous_(store.readUntil_) {
    if (previous_ == std::chrono::steady_clock::time_point::max())
        store_.readUntil_ = std::min(std::chrono::steady_clock::now() + store_.readTime_, ReadDeadline::current());
}

NSPersistentStore::ReadClock::~ReadClock() {
    store_.readUntil_ = previous_;
    if (store_.outOfTime_) store_.reportOutOfTime();
}

// SQLite calls this every kProgressSteps steps of a statement; a non-zero answer interrupts it.
int NSPersistentStore::progress(void* context) {
    auto* store = static_cast<NSPersistentStore*>(context);
    if (store->readUntil_ == std::chrono::steady_clock::time_point::max() ||
        std::chrono::steady_clock::now() < store->readUntil_)
        return 0;
    store->outOfTime_ = true;
    return 1;
}

bool NSPersistentStore::readable(NSError* error) const {
    if (!outOfTime_ && opened_ && std::chrono::steady_clock::now() >= ReadDeadline::current()) {
        outOfTime_ = true;
        reportOutOfTime();
    }
    if (!outOfTime_) return true;
    setError(error, outOfTimeError());
    return false;
}

NSError NSPersistentStore::outOfTimeError() const {
    return storeError(NSSQLiteError, "a read of the store took too long", description_.URL(), SQLITE_INTERRUPT);
}

void NSPersistentStore::reportOutOfTime() const {
    // While the store is being added its loader reports the failure; once added, this is the one
    // place that knows the store is gone.
    if (!opened_ || reportedOutOfTime_) return;
    reportedOutOfTime_ = true;
    const NSError error = outOfTimeError();
    foundation::NSLog("Unresolved error %@, %@", error.description(), error.userInfo().description());
    ReadDeadline::storeLeftOut();
}

sqlite3_stmt* NSPersistentStore::prepare(const std::string& sql, NSError* error) {
    if (!db_) {  // lost when it could be reopened neither for writing nor for reading
        setError(error, storeError(NSPersistentStoreOpenError, "the store is not open", description_.URL(), SQLITE_CANTOPEN));
        return nullptr;
    }
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
        return nullptr;
    }
    statements_.emplace(sql, st);  // kept, and finalized when the connection closes
    return st;
}

}  // namespace coredata
