#include "platform/coredata/NSPersistentStore.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/coredata/SQLQueryCompiler.h"
#include "platform/coredata/StoreError.h"
#include "platform/coredata/StoreSettings.h"
#include "platform/coredata/TableColumn.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/TextEncoding.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

namespace coredata {

namespace {

int caseInsensitiveCollate(void*, int la, const void* a, int lb, const void* b) {
    return NSSortDescriptor::caseInsensitiveCompare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                                                    std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

uint32_t bigEndian(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

size_t columnPosition(const std::vector<TableColumn>& cols, const std::string& name) {
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == name) return i;
    return cols.size();
}

AttributeValue readValue(sqlite3_stmt* st, int col, const NSAttributeDescription& a) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::monostate{};
    switch (a.attributeType) {
    case NSAttributeType::NSInteger16AttributeType:
    case NSAttributeType::NSInteger32AttributeType:
    case NSAttributeType::NSInteger64AttributeType:
        if (sqlite3_column_type(st, col) == SQLITE_FLOAT)
            return foundation::NSNumber::withDouble(sqlite3_column_double(st, col)).integerValue() ==
                           0 && sqlite3_column_double(st, col) == 0
                       ? foundation::NSNumber::withInteger(0)
                       : foundation::NSNumber::withInteger(foundation::NSNumber::withDouble(sqlite3_column_double(st, col)).integerValue());
        return foundation::NSNumber::withInteger(sqlite3_column_int64(st, col));
    case NSAttributeType::NSBooleanAttributeType:
        return foundation::NSNumber::withBool(sqlite3_column_type(st, col) == SQLITE_FLOAT ? sqlite3_column_double(st, col) != 0
                                                                                        : sqlite3_column_int64(st, col) != 0);
    case NSAttributeType::NSDecimalAttributeType:
    case NSAttributeType::NSDoubleAttributeType: return foundation::NSNumber::withDouble(sqlite3_column_double(st, col));
    case NSAttributeType::NSFloatAttributeType:
        return foundation::NSNumber::withFloat(static_cast<float>(sqlite3_column_double(st, col)));
    case NSAttributeType::NSDateAttributeType: return foundation::NSDate(sqlite3_column_double(st, col));
    case NSAttributeType::NSBinaryDataAttributeType: {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
        int n = sqlite3_column_bytes(st, col);
        return NSData(p, p + n);
    }
    case NSAttributeType::NSUUIDAttributeType: {
        // Sixteen bytes, as the platform keeps them; opening the store refused any other value,
        // so one that a writer slipped in since reads as nothing rather than as some other text.
        if (sqlite3_column_type(st, col) != SQLITE_BLOB || sqlite3_column_bytes(st, col) != 16) return std::monostate{};
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
        return NSData(p, p + 16);
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        int n = sqlite3_column_bytes(st, col);
        return foundation::validUTF8(std::string_view(p ? p : "", static_cast<size_t>(n)));
    }
    }
}

int bindValue(sqlite3_stmt* st, int index, const NSPersistentStore::SQLValue& v,
              const std::vector<NSPersistentStore::SaveBatch::Insert>* inserts = nullptr) {
    struct B {
        sqlite3_stmt* st;
        int i;
        const std::vector<NSPersistentStore::SaveBatch::Insert>* inserts;
        int operator()(std::monostate) const { return sqlite3_bind_null(st, i); }
        int operator()(int64_t x) const { return sqlite3_bind_int64(st, i, x); }
        int operator()(double x) const { return sqlite3_bind_double(st, i, x); }
        int operator()(const std::string& s) const {
            return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        int operator()(const NSData& d) const {
            return sqlite3_bind_blob(st, i, d.empty() ? "" : static_cast<const void*>(d.data()), static_cast<int>(d.size()),
                                     SQLITE_TRANSIENT);
        }
        int operator()(const NSPersistentStore::PendingInsert& p) const {
            if (!inserts || p.index >= inserts->size()) return sqlite3_bind_null(st, i);
            return sqlite3_bind_int64(st, i, (*inserts)[p.index].assignedPK);
        }
    };
    return std::visit(B{st, index, inserts}, v);
}

}  // namespace

NSPersistentStore::~NSPersistentStore() {
    reading_.close();
    disconnect();
}

bool NSPersistentStore::holdsEntity(const NSEntityDescription* entity) const {
    return std::find(entities_.begin(), entities_.end(), entity) != entities_.end();
}

std::shared_ptr<NSPersistentStore> NSPersistentStore::open(std::shared_ptr<const NSManagedObjectModel> model,
                                                           const NSPersistentStoreDescription& description, NSError* error) {
    std::shared_ptr<NSPersistentStore> store(new NSPersistentStore());
    store->model_ = std::move(model);
    store->description_ = description;
    if (!store->model_ || !store->model_->isValid()) {
        setError(error, storeError(NSPersistentStoreIncompatibleSchemaError,
                                   "The managed object model could not be loaded" +
                                       (store->model_ ? ": " + store->model_->loadError() : std::string()),
                                   description.URL()));
        return nullptr;
    }
    if (description.type() != NSSQLiteStoreType && description.type() != NSInMemoryStoreType) {
        setError(error, storeError(NSPersistentStoreInvalidTypeError, "Unknown store type " + description.type(), description.URL()));
        return nullptr;
    }
    store->entities_ = store->model_->entitiesForConfiguration(description.configuration());
    if (description.configuration() && store->entities_.empty() && !description.configuration()->empty()) {
        setError(error, storeError(NSPersistentStoreIncompatibleSchemaError,
                                   "The model has no configuration named " + *description.configuration(), description.URL()));
        return nullptr;
    }
    std::lock_guard lock(store->mutex_);
    return store->openFile(error) ? store : nullptr;
}

bool NSPersistentStore::openFile(NSError* error) {
    const std::string& path = description_.URL();
    bool memory = description_.type() == NSInMemoryStoreType;
    const StoreSettings settings = foundation::Environment::current().setting<StoreSettings>();
    const bool readingOnly = !memory && settings.opensExistingStoresForReadingOnly;
    readTime_ = settings.readTime;
    if (!memory) {
        if (path.empty()) {
            setError(error, storeError(NSPersistentStoreOpenError, "The store has no URL", path));
            return false;
        }
        // Only regular files are opened: opening a pipe in place of the store or of its log
        // (index) would wait for a writer that never comes, and a directory or device is no store.
        auto notRegular = [&](const std::string& name) {
            setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", name, SQLITE_CANTOPEN));
            return false;
        };
        struct stat file{};
        const bool exists = stat(path.c_str(), &file) == 0;
        if (exists && !S_ISREG(file.st_mode)) return notRegular(path);
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            struct stat st{};
            if (stat((path + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegular(path + suffix);
        }
        // Cheap checks of the header before SQLite sees the file: the magic text, and the page
        // count against the file's length (a truncated file would otherwise only fail later).
        if (exists && file.st_size > 0) {
            unsigned char header[100] = {};
            std::ifstream in(path, std::ios::binary);
            in.read(reinterpret_cast<char*>(header), sizeof header);
            bool magic = in.gcount() == 100 && std::memcmp(header, "SQLite format 3", 16) == 0;
            if (!magic) {
                setError(error, storeError(NSFileReadCorruptFileError, "file is not a database", path, SQLITE_NOTADB));
                return false;
            }
            uint32_t pageSize = bigEndian(header + 16, 2);
            if (pageSize == 1) pageSize = 65536;
            uint32_t pages = bigEndian(header + 28, 4);
            bool countValid = bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
            if (countValid && pages > 0 && static_cast<uint64_t>(pages) * pageSize > static_cast<uint64_t>(file.st_size)) {
                setError(error, storeError(NSFileReadCorruptFileError, "database disk image is malformed (truncated)", path,
                                           SQLITE_CORRUPT));
                return false;
            }
        } else if (readingOnly) {
            // A process that only reads makes no store: a missing or empty file stays as it is,
            // and the store is not there for this process.
            setError(error, storeError(exists ? NSPersistentStoreOpenError : NSFileReadNoSuchFileError,
                                       exists ? "The store file is empty" : "The store file does not exist", path,
                                       SQLITE_CANTOPEN));
            return false;
        }
    }
    if (readingOnly) {
        readOnly_ = true;
        if (!connectForReading(error)) return false;
    } else if (!connect(false, &db_, error)) {
        return false;
    }
    // The checks below read the schema and two small tables: they are bounded like any read.
    std::optional<ReadClock> clock;
    clock.emplace(*this);
    // Does the file already hold a store?
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, storeError(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? NSFileReadCorruptFileError : NSSQLiteError,
                                   sqlite3_errmsg(db_), path, rc));
        sqlite3_finalize(st);
        return false;
    }
    std::set<std::string> tables;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        setError(error, storeError(NSFileReadCorruptFileError, sqlite3_errmsg(db_), path, rc));
        return false;
    }
    if (tables.empty()) {
        clock.reset();
        return schema_.create(db_, *model_, entities_, path, error);
    }
    if (!tables.count("Z_METADATA") || !tables.count("Z_PRIMARYKEY")) {
        setError(error, storeError(NSPersistentStoreIncompatibleVersionHashError,
                                   "The file is a database, but not an object store (no Z_METADATA)", path));
        return false;
    }
    const bool checked = schema_.check(db_, entities_, path, error);
    // A check that ran out of time fails for that reason, whatever it made of what it read.
    if (!readable(error)) return false;
    return checked;
}

NSPersistentStore::SQLValue NSPersistentStore::sqlValue(const AttributeValue& value) {
    struct V {
        SQLValue operator()(std::monostate) const { return std::monostate{}; }
        SQLValue operator()(const foundation::NSNumber& n) const {
            switch (n.kind()) {
            case foundation::NSNumber::Kind::absent: return std::monostate{};
            case foundation::NSNumber::Kind::real: return n.doubleValue();
            default: return n.integerValue();
            }
        }
        SQLValue operator()(const std::string& s) const { return s; }
        SQLValue operator()(const foundation::NSDate& d) const { return d.timeIntervalSinceReferenceDate(); }
        SQLValue operator()(const NSData& d) const { return d; }
    };
    return std::visit(V{}, value);
}

void NSPersistentStore::setOpensExistingStoresForReadingOnly(bool readingOnly) {
    StoreSettings settings = foundation::Environment::current().setting<StoreSettings>();
    settings.opensExistingStoresForReadingOnly = readingOnly;
    foundation::Environment::current().setSetting(std::move(settings));
}

bool NSPersistentStore::opensExistingStoresForReadingOnly() {
    return foundation::Environment::current().setting<StoreSettings>().opensExistingStoresForReadingOnly;
}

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
    sqlite3_busy_timeout(*db, readOnly ? static_cast<int>(std::min<int64_t>(readTime_.count(), 5000)) : 5000);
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
    LogState state;
    // A rollback journal with content belongs to a writer that is still writing or was stopped
    // before it committed: the store file may hold its uncommitted pages. Read as it is
    // (immutable), the file would show them; read with its locks, SQLite waits for a live writer
    // and refuses a journal that would have to be rolled back (a read-only connection cannot),
    // after its own rules of when a journal is hot. An empty journal is none.
    auto withJournal = [&](LogState s) -> std::optional<LogState> {
        struct stat journal{};
        if (s.mode != ReadingMode::fileAlone || stat((path + "-journal").c_str(), &journal) != 0) return s;
        if (!S_ISREG(journal.st_mode)) {
            setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", path + "-journal", SQLITE_CANTOPEN));
            return std::nullopt;
        }
        if (journal.st_size > 0) s.mode = ReadingMode::locked;
        return s;
    };
    struct stat log{};
    if (stat((path + "-wal").c_str(), &log) != 0) return withJournal(state);
    if (!S_ISREG(log.st_mode)) {
        setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", path + "-wal", SQLITE_CANTOPEN));
        return std::nullopt;
    }
    state.logExists = true;
    state.logDevice = log.st_dev;
    state.logInode = log.st_ino;
    // The log's header: its magic number (which also says in which byte order its checksums
    // are), format version, page size and the checksum of the first 24 bytes.
    constexpr size_t kLogHeader = 32, kFrameHeader = 24;
    bool holdsFrames = false;
    if (static_cast<uint64_t>(log.st_size) >= kLogHeader) {
        unsigned char h[kLogHeader] = {};
        std::ifstream in(path + "-wal", std::ios::binary);
        in.read(reinterpret_cast<char*>(h), sizeof h);
        const uint32_t magic = bigEndian(h, 4);
        const uint32_t pageSize = bigEndian(h + 8, 4);
        bool valid = in.gcount() == static_cast<std::streamsize>(kLogHeader) && (magic == 0x377f0682 || magic == 0x377f0683) &&
                     bigEndian(h + 4, 4) == 3007000 && pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
        if (valid) {
            const bool bigEndianSums = magic & 1;
            uint32_t s1 = 0, s2 = 0;
            for (int i = 0; i < 24; i += 8) {
                auto word = [&](int at) {
                    const unsigned char* p = h + at;
                    return bigEndianSums ? bigEndian(p, 4)
                                         : static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
                };
                s1 += word(i) + s2;
                s2 += word(i + 4) + s1;
            }
            valid = s1 == bigEndian(h + 24, 4) && s2 == bigEndian(h + 28, 4);
            holdsFrames = static_cast<uint64_t>(log.st_size) >= kLogHeader + kFrameHeader + pageSize;
        }
        if (!valid) {
            setError(error, storeError(NSFileReadCorruptFileError, "the store's log has a damaged header", path + "-wal",
                                       SQLITE_CORRUPT));
            return std::nullopt;
        }
    }
    struct stat index{};
    if (stat((path + "-shm").c_str(), &index) == 0) {
        if (!S_ISREG(index.st_mode)) {
            setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", path + "-shm", SQLITE_CANTOPEN));
            return std::nullopt;
        }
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
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    const bool any = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) > 0;
    if (!any && why) *why = rc == SQLITE_ROW ? "it holds no tables" : sqlite3_errmsg(db_);
    sqlite3_finalize(st);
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
        store_.readUntil_ = std::chrono::steady_clock::now() + store_.readTime_;
}

NSPersistentStore::ReadClock::~ReadClock() { store_.readUntil_ = previous_; }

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
    if (!outOfTime_) return true;
    setError(error, storeError(NSSQLiteError, "a read of the store took too long", description_.URL(), SQLITE_INTERRUPT));
    return false;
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
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_.emplace(sql, st);
    return st;
}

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

const NSPersistentStore::Layout& NSPersistentStore::layout(const NSEntityDescription* root) const {
    auto it = layouts_.find(root);
    if (it != layouts_.end()) return *it->second;
    auto l = std::make_unique<Layout>();
    l->columns = tableColumns(root);
    l->selectList = "t0.Z_PK, t0.Z_ENT, t0.Z_OPT";
    for (const TableColumn& c : l->columns) l->selectList += ", t0." + c.name;
    for (const NSEntityDescription* e : root->selfAndDescendants()) {
        Layout::Positions p;
        for (const auto& a : e->attributes()) {
            size_t pos = a.transient ? l->columns.size() : columnPosition(l->columns, a.columnName);
            p.attributes.push_back(pos < l->columns.size() ? static_cast<int>(pos) + 3 : -1);
        }
        for (const auto& r : e->relationships()) {
            size_t pos = r.toMany ? l->columns.size() : columnPosition(l->columns, r.columnName);
            p.relationships.push_back(pos < l->columns.size() ? static_cast<int>(pos) + 3 : -1);
        }
        l->byEntityNumber.emplace(entityNumber(e), std::make_pair(e, std::move(p)));
    }
    return *layouts_.emplace(root, std::move(l)).first->second;
}

void NSPersistentStore::forgetKeptStatements() {
    for (auto& [root, l] : layouts_) {
        l->rowStatement = nullptr;
        l->rowsStatement = nullptr;
    }
}

std::string NSPersistentStore::selectList(const NSEntityDescription* root, const std::string& alias) const {
    std::string out = alias + ".Z_PK, " + alias + ".Z_ENT, " + alias + ".Z_OPT";
    for (const TableColumn& c : layout(root).columns) out += ", " + alias + "." + c.name;
    return out;
}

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
    if (it == l.byEntityNumber.end()) return row;
    row.entity = it->second.first;
    if (!withValues) return row;
    row.hasValues = true;
    const NSEntityDescription* e = row.entity;
    const Layout::Positions& p = it->second.second;
    row.values.resize(e->attributes().size());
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
    std::vector<const NSEntityDescription*> kinds{entity};
    if (includesSubentities) kinds = entity->selfAndDescendants();
    std::string out = "t0.Z_ENT IN (";
    for (size_t i = 0; i < kinds.size(); ++i) out += (i ? ", " : "") + std::to_string(entityNumber(kinds[i]));
    return out + ")";
}

std::string NSPersistentStore::entityNumbers(const NSEntityDescription* root) const {
    std::string out;
    for (const NSEntityDescription* e : root->selfAndDescendants()) out += (out.empty() ? "" : ", ") + std::to_string(entityNumber(e));
    return out;
}

std::vector<NSPersistentStore::Row> NSPersistentStore::fetch(const NSFetchRequest& request, const NSEntityDescription* entity,
                                                             uint64_t limit, uint64_t offset, NSError* error) {
    SQLQueryCompiler q(entity);
    std::string where = request.predicate() ? q.where(*request.predicate()) : std::string();
    std::string order = q.orderBy(request.sortDescriptors());
    if (offset > static_cast<uint64_t>(INT64_MAX)) return {};
    // Faults read their values when they are first used: a fetch for faults reads only which
    // records match, so that a long answer of which few objects are used costs little.
    bool values = request.includesPropertyValues() && !request.returnsObjectsAsFaults();
    const NSEntityDescription* root = entity->rootEntity();
    std::string sql = "SELECT " + (values ? selectList(root, "t0") : std::string("t0.Z_PK, t0.Z_ENT, t0.Z_OPT")) + " FROM " +
                      root->tableName() + " t0" + q.joins();
    const std::string filter = entityFilter(entity, request.includesSubentities());
    sql += " WHERE " + (where.empty() ? filter : filter + " AND " + where);
    sql += " ORDER BY " + order + " LIMIT ? OFFSET ?";

    std::lock_guard lock(mutex_);
    if (!readable(error)) return {};
    ReadClock clock(*this);
    beginReading();
    sqlite3_stmt* st = prepare(sql, error);
    if (!st) return {};
    int i = 1;
    for (const auto& b : q.binds()) bindValue(st, i++, b);
    sqlite3_bind_int64(st, i++, limit == 0 || limit > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(limit));
    sqlite3_bind_int64(st, i++, static_cast<int64_t>(offset));
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (Row r = readRow(st, entity, 0, values); r.entity) rows.push_back(std::move(r));
    if (rc != SQLITE_DONE) {
        setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
        rows.clear();
    }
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
    if (rc == SQLITE_ROW) n = static_cast<uint64_t>(sqlite3_column_int64(st, 0));
    else setError(error, storeError(NSSQLiteError, sqlite3_errmsg(db_), description_.URL(), rc));
    sqlite3_reset(st);
    return n;
}

std::optional<NSPersistentStore::Row> NSPersistentStore::row(const NSEntityDescription* entity, int64_t pk) {
    const NSEntityDescription* root = entity->rootEntity();
    std::lock_guard lock(mutex_);
    if (!readable(nullptr)) return std::nullopt;
    ReadClock clock(*this);
    beginReading();
    // Every fault that fires comes here: the statement is kept with the table's layout.
    const Layout& l = layout(root);
    sqlite3_stmt* st = keptStatement(l.rowStatement, [&] {
        return "SELECT " + l.selectList + " FROM " + root->tableName() + " t0 WHERE t0.Z_PK = ? AND t0.Z_ENT IN (" +
               entityNumbers(root) + ")";
    });
    if (!st) return std::nullopt;
    sqlite3_bind_int64(st, 1, pk);
    std::optional<Row> out;
    if (sqlite3_step(st) == SQLITE_ROW)
        if (Row r = readRow(st, root, 0, true); r.entity) out = std::move(r);
    sqlite3_reset(st);
    return out;
}

std::vector<NSPersistentStore::Row> NSPersistentStore::rows(const NSEntityDescription* root, const std::vector<int64_t>& pks) {
    std::vector<Row> out;
    if (pks.empty() || pks.size() > kRowsPerRead) return out;
    std::lock_guard lock(mutex_);
    if (!readable(nullptr)) return out;
    ReadClock clock(*this);
    beginReading();
    const Layout& l = layout(root);
    // Keys left unbound stay NULL, which matches nothing.
    sqlite3_stmt* st = keptStatement(l.rowsStatement, [&] {
        std::string marks = "?";
        for (size_t i = 1; i < kRowsPerRead; ++i) marks += ", ?";
        return "SELECT " + l.selectList + " FROM " + root->tableName() + " t0 WHERE t0.Z_PK IN (" + marks +
               ") AND t0.Z_ENT IN (" + entityNumbers(root) + ")";
    });
    if (!st) return out;
    for (size_t i = 0; i < pks.size(); ++i) sqlite3_bind_int64(st, static_cast<int>(i) + 1, pks[i]);
    while (sqlite3_step(st) == SQLITE_ROW)
        if (Row r = readRow(st, root, 0, true); r.entity) out.push_back(std::move(r));
    sqlite3_reset(st);
    return out;
}

std::vector<NSPersistentStore::Row> NSPersistentStore::rowsReferencing(const NSRelationshipDescription& relationship,
                                                                       const NSEntityDescription* owner, int64_t pk) {
    const NSEntityDescription* root = owner->rootEntity();
    std::string sql = "SELECT " + selectList(root, "t0") + " FROM " + root->tableName() + " t0 WHERE t0." +
                      relationship.columnName + " = ?";
    sql += " AND " + entityFilter(owner, true) + " ORDER BY t0.Z_PK";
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

bool NSPersistentStore::deleteRow(const NSEntityDescription* entity, int64_t pk, SaveBatch& batch, int depth, NSError* error) {
    for (const auto& r : batch.removed)
        if (r.first->rootEntity() == entity->rootEntity() && r.second == pk) return true;
    if (depth > 64) {
        setError(error, storeError(NSPersistentStoreSaveError, "delete rules nested too deeply", description_.URL()));
        return false;
    }
    std::optional<Row> current = row(entity, pk);
    if (!current) return true;  // already gone
    entity = current->entity;
    batch.removed.emplace_back(entity, pk);
    for (size_t i = 0; i < entity->relationships().size(); ++i) {
        const NSRelationshipDescription& r = entity->relationships()[i];
        const NSRelationshipDescription* inv = r.inverseRelationship;
        std::vector<std::pair<const NSEntityDescription*, int64_t>> targets;
        if (r.toMany) {
            for (const Row& t : rowsReferencing(*inv, r.destinationEntity, pk)) targets.emplace_back(t.entity, t.pk);
        } else if (current->toOne[i]) {
            targets.emplace_back(r.destinationEntity, current->toOne[i]);
        }
        if (targets.empty()) continue;
        switch (r.deleteRule) {
        case NSDeleteRule::NSDenyDeleteRule:
            setError(error, storeError(NSManagedObjectValidationError,
                                       "The object of entity " + entity->name() + " cannot be deleted while its " + r.name +
                                           " has objects",
                                       description_.URL()));
            return false;
        case NSDeleteRule::NSCascadeDeleteRule:
            for (const auto& [e, tpk] : targets)
                if (!deleteRow(e, tpk, batch, depth + 1, error)) return false;
            break;
        case NSDeleteRule::NSNullifyDeleteRule:
            // Links held by the other side (its to-one inverse) are cleared.
            if (inv && !inv->toMany) {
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
                    batch.touched.emplace_back(e, tpk);
                }
            }
            break;
        case NSDeleteRule::NSNoActionDeleteRule: break;
        }
    }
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

bool NSPersistentStore::save(SaveBatch& batch, NSError* error) {
    std::lock_guard lock(mutex_);
    auto fail = [&](int rc, const std::string& why) {
        if (error && error->domain().empty())
            *error = storeError(NSPersistentStoreSaveError, why.empty() ? sqlite3_errmsg(db_) : why, description_.URL(), rc);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        for (auto& ins : batch.inserts) ins.assignedPK = 0;
        batch.removed.clear();
        batch.touched.clear();
        return false;
    };
    if (error) *error = NSError();
    if (!makeWritable(error)) {
        if (error && error->domain().empty())
            *error = storeError(NSPersistentStoreSaveError, "the store cannot be written to", description_.URL(), SQLITE_CANTOPEN);
        return false;
    }
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "");

    // Each step leaves `rc` 0 when it fails with `error` already saying why.
    KeyMaxima maxByRoot;
    rc = 0;
    if (!assignKeys(batch, maxByRoot, error) || !writeInserts(batch, rc, error) || !writeUpdates(batch, rc, error))
        return fail(rc, "");
    for (auto& del : batch.deletes)
        if (!deleteRow(del.entity, del.pk, batch, 0, error)) return fail(0, "");
    if (!storeKeyMaxima(maxByRoot, rc, error)) return fail(rc, "");
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "");
    return true;
}

// Primary keys for the inserts: the root entity's Z_MAX, counted up (`maxByRoot` holds the last
// key given per root).
bool NSPersistentStore::assignKeys(SaveBatch& batch, KeyMaxima& maxByRoot, NSError* error) {
    sqlite3_stmt* st = prepare("SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = ?", error);
    if (!st) return false;
    for (auto& ins : batch.inserts) {
        const NSEntityDescription* root = ins.entity->rootEntity();
        auto it = maxByRoot.find(root);
        if (it == maxByRoot.end()) {
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, entityNumber(root));
            int64_t m = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
            it = maxByRoot.emplace(root, m).first;
        }
        ins.assignedPK = ++it->second;
    }
    sqlite3_reset(st);
    return true;
}

// One row per insert, with its key, entity number and columns.
bool NSPersistentStore::writeInserts(SaveBatch& batch, int& failedRC, NSError* error) {
    for (auto& ins : batch.inserts) {
        std::string cols = "Z_PK, Z_ENT, Z_OPT", marks = "?, ?, 1";
        for (const auto& c : ins.columns) {
            cols += ", " + *c.column;
            marks += ", ?";
        }
        sqlite3_stmt* st = prepare("INSERT INTO " + ins.entity->tableName() + " (" + cols + ") VALUES (" + marks + ")", error);
        if (!st) return false;
        sqlite3_bind_int64(st, 1, ins.assignedPK);
        sqlite3_bind_int64(st, 2, entityNumber(ins.entity));
        int i = 3;
        for (const auto& c : ins.columns) bindValue(st, i++, c.value, &batch.inserts);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            failedRC = rc;
            return false;
        }
    }
    return true;
}

// The changed columns of each update. An update that checks Z_OPT fails with a merge error when
// another writer changed the row since it was read.
bool NSPersistentStore::writeUpdates(SaveBatch& batch, int& failedRC, NSError* error) {
    for (auto& up : batch.updates) {
        std::string sets;
        for (const auto& c : up.columns) sets += *c.column + " = ?, ";
        std::string sql = "UPDATE " + up.entity->tableName() + " SET " + sets + "Z_OPT = Z_OPT + 1 WHERE Z_PK = ?";
        if (up.checkOpt) sql += " AND Z_OPT = ?";
        sqlite3_stmt* st = prepare(sql, error);
        if (!st) return false;
        int i = 1;
        for (const auto& c : up.columns) bindValue(st, i++, c.value, &batch.inserts);
        sqlite3_bind_int64(st, i++, up.pk);
        if (up.checkOpt) sqlite3_bind_int64(st, i++, up.expectedOpt);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            failedRC = rc;
            return false;
        }
        if (up.checkOpt && sqlite3_changes(db_) == 0) {
            NSErrorUserInfo info;
            info.set("NSLocalizedDescription", "Could not merge changes.");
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
    for (const auto& [root, max] : maxByRoot) {
        sqlite3_bind_int64(st, 1, max);
        sqlite3_bind_int64(st, 2, entityNumber(root));
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            failedRC = rc;
            return false;
        }
    }
    return true;
}

}  // namespace coredata
