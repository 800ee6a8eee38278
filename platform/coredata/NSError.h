// The error value of the object-store layer: a domain, a code and a user-info dictionary, as the
// platform reports a failed load, save or fetch. Errors are values: they are returned or reported
// to a completion, never thrown. `description()` and `userInfo().description()` print the way the
// platform prints them, so "%@" in a log line shows the familiar text. A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace coredata {

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSSQLiteErrorDomain = "NSSQLiteErrorDomain";

// The codes this layer reports (the platform's numbers).
enum NSCocoaErrorCode : int64_t {
    NSFileReadCorruptFileError = 259,
    NSFileReadNoSuchFileError = 260,
    NSFileWriteUnknownError = 512,
    NSManagedObjectValidationError = 1550,
    NSValidationMissingMandatoryPropertyError = 1570,
    NSManagedObjectReferentialIntegrityError = 133000,
    NSManagedObjectMergeError = 133020,
    NSPersistentStoreSaveError = 134030,
    NSPersistentStoreIncompatibleSchemaError = 134020,
    NSPersistentStoreIncompatibleVersionHashError = 134100,
    NSPersistentStoreOpenError = 134080,
    NSPersistentStoreInvalidTypeError = 134000,
    NSCoreDataError = 134060,
    NSSQLiteError = 134180,
};

// The user-info dictionary: keys in insertion order, values as text.
class NSErrorUserInfo {
public:
    void set(std::string key, std::string value);
    const std::string* find(const std::string& key) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // "{\n    NSFilePath = \"/x\";\n    reason = \"...\";\n}" ("{\n}" when empty), keys sorted.
    std::string description() const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

class NSError {
public:
    NSError() = default;
    NSError(std::string domain, int64_t code, NSErrorUserInfo userInfo = {});

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    const NSErrorUserInfo& userInfo() const { return userInfo_; }

    // The "NSLocalizedDescription" entry, else a text built from domain and code.
    std::string localizedDescription() const;
    // "Error Domain=D Code=N \"localized description\" UserInfo={k=v, ...}".
    std::string description() const;

private:
    std::string domain_;
    int64_t code_ = 0;
    NSErrorUserInfo userInfo_;
};

}  // namespace coredata
