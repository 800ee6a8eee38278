// Writes a checked container description into the app group's container the way the host app
// does: store records through the store's insert and save operations, defaults through the shared
// preferences, settings through the settings file. Runs on the main thread of host-app.
#pragma once

#include "tools/host-app/Description.h"

#include <string>

namespace hostapp {

struct SeedResult {
    bool ok = true;
    std::string error;
    size_t records = 0;
};

// The container directory must already be the app group's container of the process.
SeedResult writeSettings(const SeedDescription& description);
SeedResult writeDefaults(const SeedDescription& description);
SeedResult writeStore(const SeedDescription& description);

}  // namespace hostapp
