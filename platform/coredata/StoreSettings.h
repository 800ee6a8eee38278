// This layer's settings in the process's environment (foundation::Environment::setting). A
// program sets them once at start, before any store is opened.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace coredata {

struct StoreSettings {
    // NSPersistentStore::setOpensExistingStoresForReadingOnly: stores are opened for reading only.
    bool opensExistingStoresForReadingOnly = false;
    // The store's two time limits, side by side:
    // - the longest time one read of a store may take (see NSPersistentStore);
    std::chrono::milliseconds readTime{3000};
    // - the longest time a connection waits for another connection's lock on the file (a writer
    //   elsewhere); a connection that only reads waits no longer than it may read either.
    std::chrono::milliseconds lockWait{5000};
    // For tests: called when a connection that only reads has looked at the files beside the
    // store at `path` and is about to open them, so that a test can change them in between as
    // another process may.
    std::function<void(const std::string& path)> afterLookingAtFiles{};
};

}  // namespace coredata
