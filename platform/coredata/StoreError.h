// The errors a store reports: an NSError of the Cocoa domain with the file's path, SQLite's result
// code when SQLite gave one, and the reason as text. Shared by the store and its schema so that a
// failure reads the same whichever of them met it.
#pragma once

#include "platform/coredata/NSError.h"

#include <cstdint>
#include <string>

namespace coredata {

NSError storeError(int64_t code, const std::string& reason, const std::string& path, int sqliteCode = 0);

// Stores `e` in `out` when the caller asked for errors.
inline void setError(NSError* out, NSError e) {
    if (out) *out = std::move(e);
}

}  // namespace coredata
