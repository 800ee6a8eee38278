// Helpers for the store tests: a fresh app-group container per test, seeding it with the host-app
// program exactly as the host app's stand-in does, and opening the store written there.
#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include "store/DatastoreUtility.h"
#include "store/WidgetPersistentStore.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/foundation/NSFileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace storetest {

// A test that owns an app-group container directory (the process's container while it runs).
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::NSFileManager::defaultManager().setContainerOverride(container.path());
        cloudkit::CKContainer::setSimulatedAnswer({});
    }

    struct SeedRun {
        int status = -1;
        std::string output;  // standard output and error
    };

    // Runs `host-app seed` on `json` for this test's container, at a fixed present in UTC.
    SeedRun seed(const std::string& json, const std::string& now = "2026-12-14T09:30:00Z", const std::string& tz = "UTC") {
        const auto file = scratch / "description.json";
        std::ofstream(file) << json;
        const auto log = scratch / "seed.log";
        const std::string command = std::string("'") + JUSK_BINARY_DIR + "/host-app' seed --container '" +
                                    container.path().string() + "' --from '" + file.string() + "' --now " + now +
                                    " --tz " + tz + " >'" + log.string() + "' 2>&1";
        SeedRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }

    // Seeds and expects success.
    void seedOrFail(const std::string& json) {
        auto run = seed(json);
        ASSERT_EQ(run.status, 0) << run.output;
    }

    // A new utility on this container's disk store, and the queries on it.
    std::shared_ptr<DatastoreUtility> openUtility() { return DatastoreUtility::initInMemoryStore(false); }
    std::shared_ptr<WidgetPersistentStore> openQueries() {
        return WidgetPersistentStore::initPersistentService(openUtility());
    }

    std::filesystem::path documents() const { return container.path() / "Documents"; }

    testsupport::ScopedEnvironment environment;
    testsupport::TempDir container;
    testsupport::TempDir scratch;
};

}  // namespace storetest
