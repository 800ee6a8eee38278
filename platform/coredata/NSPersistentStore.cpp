/*
 * Opens a store from a model and a store description. `open` refuses an invalid model, an unknown
 * store type or an unknown configuration, then under the store's mutex `openFile` checks the URL
 * and files and connects, either for reading only or for reading and writing. `adoptSchema` then
 * creates the schema in a file with no tables, or checks the schema of an existing store. The
 * reading-only switch and the time bounds come from the current environment's StoreSettings and
 * are read once, when the store opens. `sqlValue` maps attribute values to the values bound in
 * SQL.
 */
#include "platform/coredata/NSPersistentStore.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/SQLiteStatement.h"
#include "platform/coredata/StoreError.h"
#include "platform/coredata/StoreFiles.h"
#include "platform/coredata/StoreLayout.h"
#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSDate.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace coredata {

NSPersistentStore::~NSPersistentStore() {
    reading_.close();
    disconnect();
}

// A linear search that compares pointers, so only entity objects of this store's own model are
// ever found.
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
    // An unknown configuration name yields no entities.
    store->entities_ = store->model_->entitiesForConfiguration(description.configuration());
    // A named configuration with no entities is refused, whether it is undeclared or declared
    // empty. An empty name passes and gives a store with no entities.
    if (description.configuration() && store->entities_.empty() && !description.configuration()->empty()) {
        setError(error, storeError(NSPersistentStoreIncompatibleSchemaError,
                                   "The model has no configuration named " + *description.configuration(), description.URL()));
        return nullptr;
    }
    std::lock_guard lock(store->mutex_);
    if (!store->openFile(error)) return nullptr;
    // Set only once the open has succeeded. On any failure the new store is dropped and its
    // destructor closes whatever was connected.
    store->opened_ = true;
    return store;
}

namespace {

// The names of the tables in the file, or nothing (with `error`) when its schema cannot be read.
std::optional<std::set<std::string>> tableNames(sqlite3* db, const std::string& path, NSError* error) {
    SQLiteStatement statement(db, "SELECT name FROM sqlite_master WHERE type='table'");
    sqlite3_stmt* st = statement.get();
    int rc = statement.prepared();
    // A prepare that fails with NOTADB or CORRUPT means the file is not a readable database and is
    // reported as a corrupt file. Any other prepare failure is reported as a plain SQLite error.
    if (rc != SQLITE_OK) {
        setError(error, storeError(rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? NSFileReadCorruptFileError : NSSQLiteError,
                                   sqlite3_errmsg(db), path, rc));
        return std::nullopt;
    }
    std::set<std::string> tables;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // A step that stops before SQLITE_DONE is always reported as a corrupt file.
    if (rc != SQLITE_DONE) {
        setError(error, storeError(NSFileReadCorruptFileError, sqlite3_errmsg(db), path, rc));
        return std::nullopt;
    }
    return tables;
}

}  // namespace

bool NSPersistentStore::openFile(NSError* error) {
    const std::string& path = description_.URL();
    const bool memory = description_.type() == NSInMemoryStoreType;
    const StoreSettings settings = foundation::Environment::current().setting<StoreSettings>();
    // In-memory stores ignore the reading-only setting and always connect for writing.
    const bool readingOnly = !memory && settings.opensExistingStoresForReadingOnly;
    // Copied at open, so later changes to the settings do not affect a store that is already open.
    readTime_ = settings.readTime;
    lockWait_ = settings.lockWait;
    // Only file stores need a URL.
    if (!memory && path.empty()) {
        setError(error, storeError(NSPersistentStoreOpenError, "The store has no URL", path));
        return false;
    }
    if (!memory && !storeFilesOpenable(path, readingOnly, error)) return false;
    if (readingOnly) {
        readOnly_ = true;
        if (!connectForReading(error)) return false;
    } else if (!connect(false, &db_, error)) {
        return false;
    }
    return adoptSchema(error);
}

bool NSPersistentStore::adoptSchema(NSError* error) {
    const std::string& path = description_.URL();
    // The checks below read the schema and two small tables: they are bounded like any read.
    std::optional<ReadClock> clock;
    // Held in an optional so that it can be ended before the schema is created.
    clock.emplace(*this);
    // Does the file already hold a store?
    const std::optional<std::set<std::string>> tables = tableNames(db_, path, error);
    if (!tables) return false;
    // A file with no tables is a new store. Creating its schema is not a read, so it runs without
    // the read bound.
    if (tables->empty()) {
        clock.reset();
        return schema_.create(db_, *model_, entities_, path, error);
    }
    // A database that has tables but lacks either bookkeeping table is refused rather than written
    // into.
    if (!tables->count("Z_METADATA") || !tables->count("Z_PRIMARYKEY")) {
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
            // An absent number becomes SQL NULL and a real becomes a double. Every other kind of
            // number is bound as an integer.
            case foundation::NSNumber::Kind::absent: return std::monostate{};
            case foundation::NSNumber::Kind::real: return n.doubleValue();
            default: return n.integerValue();
            }
        }
        SQLValue operator()(const std::string& s) const { return s; }
        // Dates are stored as seconds since the reference date.
        SQLValue operator()(const foundation::NSDate& d) const { return d.timeIntervalSinceReferenceDate(); }
        SQLValue operator()(const NSData& d) const { return d; }
    };
    return std::visit(V{}, value);
}

void NSPersistentStore::setOpensExistingStoresForReadingOnly(bool readingOnly) {
    // Writes the setting to the current environment. Stores that are already open keep the mode
    // they read when they opened, and each container reads the setting again whenever it loads its
    // stores.
    StoreSettings settings = foundation::Environment::current().setting<StoreSettings>();
    settings.opensExistingStoresForReadingOnly = readingOnly;
    foundation::Environment::current().setSetting(std::move(settings));
}

bool NSPersistentStore::opensExistingStoresForReadingOnly() {
    return foundation::Environment::current().setting<StoreSettings>().opensExistingStoresForReadingOnly;
}

}  // namespace coredata
