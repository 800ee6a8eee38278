// This layer's settings in the process's environment (foundation::Environment::setting). A
// program sets them once at start, before any store is opened.
#pragma once

namespace coredata {

struct StoreSettings {
    // NSPersistentStore::setOpensExistingStoresForReadingOnly: stores are opened for reading only.
    bool opensExistingStoresForReadingOnly = false;
};

}  // namespace coredata
