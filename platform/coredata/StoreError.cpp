/*
 * Builds a store's NSError in the Cocoa domain, adding the file path and SQLite's code only when
 * nonempty or nonzero, and always the reason.
 */
#include "platform/coredata/StoreError.h"

namespace coredata {

NSError storeError(int64_t code, const std::string& reason, const std::string& path, int sqliteCode) {
    NSErrorUserInfo info;
    if (!path.empty()) info.set("NSFilePath", path);
    if (sqliteCode) info.set(NSSQLiteErrorDomain, std::to_string(sqliteCode));
    info.set("reason", reason);
    return NSError(NSCocoaErrorDomain, code, std::move(info));
}

}  // namespace coredata
