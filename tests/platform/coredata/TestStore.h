// A small model and helpers shared by the object-store tests: a temporary directory, the model
// written there as `Test.momd/Test.mom`, and containers on SQLite files inside it.
#pragma once

#include "platform/coredata/CoreData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testmodel {

// The model the tests load: Day, Meal and Food are linked both ways, deleting a Day cascades to
// its meals while deleting a Food only nullifies the meals' link, and Day.date (ascending) and
// Meal.timestamp (descending) carry fetch indexes. Day, Meal and Food make up the "Cloud"
// configuration and Image alone makes up "Local", so a test can put the two configurations in
// separate store files.
inline const char* kModelXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- A diary in miniature: days own meals, meals point at foods; images live in another file. -->
<model>
  <entity name="Day" representedClassName="Day">
    <attribute name="date" attributeType="Date" optional="YES"/>
    <attribute name="calories" attributeType="Double" optional="YES"/>
    <attribute name="steps" attributeType="Integer 32" optional="YES"/>
    <attribute name="note" attributeType="String" optional="YES"/>
    <relationship name="meals" destinationEntity="Meal" inverseName="day" toMany="YES" deletionRule="Cascade"/>
    <fetchIndex name="byDate"><fetchIndexElement property="date" type="Binary" order="ascending"/></fetchIndex>
  </entity>
  <entity name="Meal" representedClassName="Meal">
    <attribute name="name" attributeType="String" optional="YES"/>
    <attribute name="timestamp" attributeType="Date" optional="YES"/>
    <attribute name="isPlanned" attributeType="Boolean" optional="YES"/>
    <attribute name="quantity" attributeType="Float" optional="YES"/>
    <attribute name="order" attributeType="Integer 16" optional="YES"/>
    <relationship name="day" destinationEntity="Day" inverseName="meals" toMany="NO"/>
    <relationship name="food" destinationEntity="Food" inverseName="meals" toMany="NO"/>
    <fetchIndex name="byTimestamp"><fetchIndexElement property="timestamp" type="Binary" order="descending"/></fetchIndex>
  </entity>
  <entity name="Food" representedClassName="Food">
    <attribute name="name" attributeType="String" optional="YES"/>
    <attribute name="isRemoved" attributeType="Boolean" optional="YES"/>
    <relationship name="meals" destinationEntity="Meal" inverseName="food" toMany="YES" deletionRule="Nullify"/>
  </entity>
  <entity name="Image" representedClassName="Image">
    <attribute name="bytes" attributeType="Binary" optional="YES"/>
  </entity>
  <configuration name="Cloud">
    <memberEntity name="Day"/><memberEntity name="Meal"/><memberEntity name="Food"/>
  </configuration>
  <configuration name="Local"><memberEntity name="Image"/></configuration>
</model>
)";

// Makes a fresh, uniquely named directory under the system temporary path on construction and
// removes it with everything inside on destruction, so files made through it last only as long as
// the object.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template lives in a
        // mutable string whose buffer is passed through data(); the six X's must stay at the end.
        std::string templ = (std::filesystem::temp_directory_path() / "coredata-test-XXXXXX").string();
        path_ = mkdtemp(templ.data());
    }
    ~TempDir() {
        // The error_code overload of remove_all reports failure through ec instead of throwing, so
        // a destructor never throws here.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Joins with "/" and nothing more, e.g. file("Test.momd") gives "<dir>/Test.momd".
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Returns the model directory, not the .mom file inside it, because that directory is what the
// model loader is given; a second call overwrites the same file.
inline std::string writeModel(const TempDir& dir, const std::string& xml = kModelXML) {
    std::filesystem::create_directories(dir.file("Test.momd"));
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its directory path is returned.
    std::ofstream(dir.file("Test.momd/Test.mom")) << xml;
    return dir.file("Test.momd");
}

// Writes the default model into dir on every call and loads it from there.
inline std::shared_ptr<const coredata::NSManagedObjectModel> loadModel(const TempDir& dir) {
    return coredata::NSManagedObjectModel::modelWithContentsOfURL(writeModel(dir));
}

// The "Cloud" default puts Day, Meal and Food in this store; pass "Local" for the Image store, or
// std::nullopt for no configuration.
inline coredata::NSPersistentStoreDescription sqliteDescription(const std::string& path,
                                                                std::optional<std::string> configuration = "Cloud") {
    coredata::NSPersistentStoreDescription d(path);
    d.setConfiguration(std::move(configuration));
    return d;
}

// A container on the given descriptions, loaded synchronously; the load errors are collected.
struct Opened {
    std::shared_ptr<coredata::NSPersistentContainer> container;
    // One entry per call of the load handler, in the order of the calls; an empty optional marks a
    // description that loaded without error.
    std::vector<std::optional<coredata::NSError>> errors;
    // Requires container to be set, as open does.
    std::shared_ptr<coredata::NSManagedObjectContext> context() const { return container->viewContext(); }
};

// Builds a container named "Test" on the model, replaces its descriptions and loads them. The
// handler writes into the local o by reference, so its errors are complete when o is returned
// because the load runs the handler before it returns.
inline Opened open(std::shared_ptr<const coredata::NSManagedObjectModel> model,
                   std::vector<coredata::NSPersistentStoreDescription> descriptions) {
    Opened o;
    o.container = coredata::NSPersistentContainer::persistentContainerWithName("Test", std::move(model));
    o.container->setPersistentStoreDescriptions(std::move(descriptions));
    o.container->loadPersistentStoresWithCompletionHandler(
        [&](const coredata::NSPersistentStoreDescription&, const std::optional<coredata::NSError>& e) { o.errors.push_back(e); });
    return o;
}

// Reads a store file directly, as the sqlite3 shell would.
class RawDB {
public:
    // SQLITE_OPEN_CREATE means a path with no file yet gives an empty database rather than an
    // error.
    explicit RawDB(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr); }
    ~RawDB() { sqlite3_close(db_); }
    // Every row of a query, each column as text ("NULL" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        // A statement that does not prepare records a non-fatal test failure with the SQL and
        // SQLite's message, and gives no rows, so the test keeps running.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        // Stepping stops at the first result that is not a row, either the end or an error; after
        // an error, the rows read so far are returned without a failure.
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                // sqlite3_column_text converts numbers to text, so an integer 3 reads as "3"; a
                // SQL NULL comes back as a null pointer and is shown as "NULL", the same as a text
                // value spelled NULL.
                row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string value(const std::string& sql) const {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }
    // Runs one or more statements and is true only if all of them succeed; no test failure is
    // recorded, so the caller must check the result.
    bool exec(const std::string& sql) const { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The bytes of the first column of the first row (a blob as it is stored), or nothing.
    std::optional<std::string> bytes(const std::string& sql) const {
        sqlite3_stmt* st = nullptr;
        std::optional<std::string> out;
        // out gets a value only if the statement prepares and gives at least one row; otherwise it
        // stays empty.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            // A NULL column or a zero-length blob gives a null pointer, which becomes an empty
            // string, so both read the same and differ from "no row". The length is passed
            // explicitly so that embedded zero bytes are kept.
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
            out = std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        }
        // Also runs after a failed prepare; sqlite3_finalize on a null statement does nothing.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace testmodel
