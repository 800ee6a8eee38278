/*
 * Tests the shared widget centre's record of installed widgets, which it keeps in a JSON state
 * file. The tests cover adding and listing configurations, recording reloads, reporting damaged or
 * unreadable files, and deriving the file's place from the app group container. The fixture gives
 * each test a fresh folder and points the centre at a state file inside it before the test body
 * runs. Its current() helper reads the list back through the callback interface. Injected file
 * system faults, forked processes writing at once and a symbolic link check that failures leave
 * the file as it was, that no additions are lost, and that paths resolve through the environment.
 */
#include "platform/widgetkit/WidgetCenter.h"

#include "platform/foundation/Clock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace widgetkit;

class WidgetCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test's name keep the folder apart per test and per run. Removing
        // it first clears whatever an interrupted earlier run left under the same name.
        dir_ = std::filesystem::temp_directory_path() /
               ("widgetcenter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "container.widgets.json").string();
        // environment_ is built before SetUp runs, so this sets the path on that environment's
        // centre. Tests that do not clear the path only touch files inside dir_.
        WidgetCenter::shared().setStateFilePath(path_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The check on calls requires the callback to run exactly once, and before
    // getCurrentConfigurations returns, because result is returned right after the call.
    WidgetConfigurationsResult current() {
        WidgetConfigurationsResult result;
        int calls = 0;
        WidgetCenter::shared().getCurrentConfigurations([&](WidgetConfigurationsResult r) {
            result = std::move(r);
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }
    testsupport::ScopedEnvironment environment_;
    std::filesystem::path dir_;
    std::string path_;
};

// A missing file is not an error: it gives an empty list with no error, unlike the damaged files
// below.
TEST_F(WidgetCenterTest, NoStateFileMeansNoWidgets) {
    auto r = current();
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.configurations.empty());
}

// Adding small a second time still leaves two entries, in first-added order.
TEST_F(WidgetCenterTest, InstalledWidgetsComeBackInOrderOncePerConfiguration) {
    WidgetInfo small{"FourCirclesWidget", WidgetFamily::systemSmall, std::nullopt};
    WidgetInfo food{"Food Widget", WidgetFamily::systemLarge, "Recent"};
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(small));
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(food));
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(small));
    auto r = current();
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.configurations, (std::vector<WidgetInfo>{small, food}));
}

TEST_F(WidgetCenterTest, DamagedStateFileIsReportedAsAnError) {
    // Covers text that is not JSON, a top-level array, an unknown family name, and a widgets
    // member that is an object instead of an array. Each must give an error with a description and
    // no partial list.
    for (const char* text : {"{not json", "[1,2]", R"({"widgets":[{"kind":"X","family":"huge"}]})",
                             R"({"widgets":{"kind":"X"}})"}) {
        // The temporary stream is flushed and closed at the end of this statement, before
        // current() reads the file.
        std::ofstream(path_) << text;
        auto r = current();
        ASSERT_TRUE(r.error) << text;
        EXPECT_FALSE(r.error->localizedDescription.empty());
        EXPECT_TRUE(r.configurations.empty());
    }
}

// The state file's doors failing one at a time: the update is refused and the file keeps what it
// held; a file that cannot be read is an error, not an empty list, and is not written over.
TEST_F(WidgetCenterTest, AStateFileThatCannotBeLockedWrittenOrReadIsReportedAndKept) {
    using Operation = testsupport::FaultyFileSystem::Operation;
    const WidgetInfo kept{"WaterWidget", WidgetFamily::systemMedium, std::nullopt};
    const WidgetInfo added{"FoodWidget", WidgetFamily::systemLarge, std::nullopt};
    struct Case {
        Operation op;
        const char* suffix;  // of the file that fails, after the state file's name
        int err;
        std::optional<bool> added;  // addConfiguration succeeds (not tried when nothing)
        bool listed;                // getCurrentConfigurations answers without an error
    } cases[] = {
        {Operation::write, "", ENOSPC, false, true},     {Operation::write, "", EACCES, false, true},
        {Operation::lock, ".lock", EACCES, false, true}, {Operation::lock, ".lock", EWOULDBLOCK, false, true},
        {Operation::readFile, "", EACCES, false, false}, {Operation::readFile, "", EIO, false, false},
    };
    // Each case removes the file and then adds kept with no fault installed, so the check at the
    // end of the loop can tell whether the failing operation changed it.
    for (const auto& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.op)) + " " + std::strerror(c.err);
        std::filesystem::remove(path_);
        ASSERT_TRUE(WidgetCenter::shared().addConfiguration(kept));
        {
            // The nested environment confines the installed fault to this block, so the read after
            // the block goes through the ordinary file system.
            testsupport::ScopedEnvironment faulty;
            // Lock faults target the state file's path plus .lock, while write and read faults
            // target the state file itself.
            testsupport::FaultyFileSystem::install()->fail(c.op, path_ + c.suffix, c.err);
            if (c.added) {
                EXPECT_EQ(WidgetCenter::shared().addConfiguration(added), *c.added) << label;
            }
            const auto r = current();
            // For write and lock faults the old list still reads back. For read faults the answer
            // is an error with an empty list, not a silent "no widgets".
            EXPECT_EQ(!r.error, c.listed) << label;
            EXPECT_EQ(r.configurations, c.listed ? std::vector<WidgetInfo>{kept} : std::vector<WidgetInfo>{}) << label;
        }
        // Once the fault is gone, the file still lists only kept: the refused addition left
        // nothing, and the failed read did not rewrite the file.
        EXPECT_EQ(current().configurations, std::vector<WidgetInfo>{kept}) << label;
    }
}

TEST_F(WidgetCenterTest, ReloadIsRecordedWithoutLosingInstalledWidgets) {
    WidgetInfo water{"WaterWidget", WidgetFamily::systemMedium, std::nullopt};
    ASSERT_TRUE(WidgetCenter::shared().addConfiguration(water));
    // No reload has been requested yet, so the optional time is empty.
    EXPECT_FALSE(WidgetCenter::shared().lastReloadRequest());
    auto now = foundation::NSDate::fromISO8601("2026-12-14T06:00:00Z");
    foundation::Clock::setNow(now);
    WidgetCenter::shared().reloadAllTimelines();
    EXPECT_EQ(WidgetCenter::shared().lastReloadRequest(), now);
    // Recording the reload rewrites the state without dropping the installed list.
    EXPECT_EQ(current().configurations, std::vector<WidgetInfo>{water});
}

// Hosts drawing over one container at the same time each record their widgets: every process's
// additions survive the others' updates, and no temporary file is left beside the state file.
TEST_F(WidgetCenterTest, HostsRunningAtOnceKeepEveryWidget) {
    constexpr int kProcesses = 16, kWidgetsEach = 8;
    int gate[2];
    // The pipe acts as a start gate. Each child's read blocks until no process holds the write end
    // open, and then returns end of file.
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Wait until every process exists, then all update the file together.
            ::close(gate[1]);
            char byte;
            // Retries only when a signal interrupts the read. End of file or any other error ends
            // the wait.
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            bool ok = true;
            for (int i = 0; i < kWidgetsEach; ++i) {
                WidgetInfo info{"Kind " + std::to_string(p) + "-" + std::to_string(i), WidgetFamily::systemSmall,
                                std::nullopt};
                // Keeps adding after a failure so every kind is attempted; ok records whether any
                // addition failed.
                ok = WidgetCenter::shared().addConfiguration(info) && ok;
                // A reload after every second addition mixes reload records in with the other
                // processes' additions.
                if (i % 2 == 1) WidgetCenter::shared().reloadAllTimelines();
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate: every child's read returns
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a host could not record its widgets";
    }

    auto r = current();
    ASSERT_FALSE(r.error) << r.error->localizedDescription;
    std::set<std::string> kinds;
    for (const auto& w : r.configurations) kinds.insert(w.kind);
    // Checking both the size and the distinct count rules out lost entries and duplicated ones: 16
    // × 8 = 128 of each.
    EXPECT_EQ(r.configurations.size(), static_cast<size_t>(kProcesses * kWidgetsEach));
    EXPECT_EQ(kinds.size(), static_cast<size_t>(kProcesses * kWidgetsEach));
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWidgetsEach; ++i)
            EXPECT_TRUE(kinds.count("Kind " + std::to_string(p) + "-" + std::to_string(i))) << p << "-" << i;
    EXPECT_TRUE(WidgetCenter::shared().lastReloadRequest());

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only the state file and its lock file may remain. Any other name would be a leftover from an
    // update.
    EXPECT_EQ(left, (std::vector<std::string>{"container.widgets.json", "container.widgets.json.lock"}));
}

// The state file beside the app group's container: the container's path resolved first, so that
// "." or ".." never put it inside the container; a folder that is missing is not made.
TEST_F(WidgetCenterTest, TheStateFileLiesBesideTheResolvedContainerAndMakesNoFolder) {
    // Clearing the explicit path makes the centre derive the file from the container override set
    // below.
    WidgetCenter::shared().setStateFilePath(std::nullopt);
    const auto group = dir_ / "group";
    std::filesystem::create_directories(group / "Documents");
    // The state file is a sibling of the container folder, named after it with .widgets.json
    // appended.
    const std::string beside = group.string() + ".widgets.json";
    struct Case { std::string container; std::string state; };
    // Trailing slashes, ".", doubled slashes and ".." out of an existing subfolder all resolve to
    // group itself. The last case names a folder that does not exist, and the "." is still dropped
    // from it.
    const Case cases[] = {
        {group.string(), beside},
        {group.string() + "/", beside},
        {group.string() + "/.", beside},
        {group.string() + "/Documents/..", beside},
        {group.string() + "//Documents/./../", beside},
        {(dir_ / "missing" / "group" / ".").string(), (dir_ / "missing" / "group").string() + ".widgets.json"},
    };
    for (const Case& c : cases) {
        environment_->setContainerOverride(std::filesystem::path(c.container));
        EXPECT_EQ(WidgetCenter::shared().stateFilePath(), c.state) << c.container;
    }
    // The last case's folder is missing, so adding fails, and the next check shows the folder was
    // not created.
    EXPECT_FALSE(WidgetCenter::shared().addConfiguration({"WaterWidget", WidgetFamily::systemSmall, std::nullopt}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// The container's path is resolved through the environment's file system: where it cannot
// resolve a link, the state file lies beside the link's own name.
TEST_F(WidgetCenterTest, TheContainerIsResolvedThroughTheFileSystemDoor) {
    WidgetCenter::shared().setStateFilePath(std::nullopt);
    const auto group = dir_ / "group", link = dir_ / "group-link";
    std::filesystem::create_directories(group);
    std::filesystem::create_directory_symlink(group, link);
    environment_->setContainerOverride(link);
    const std::pair<bool, std::filesystem::path> cases[] = {
        {false, group},
        {true, link},
    };
    // Without a fault the link resolves to group. With resolvePath failing with ELOOP, the state
    // file goes beside the link's own name.
    for (const auto& [faulty, beside] : cases) {
        // Each pass gets its own nested environment, so the second pass's fault ends with that
        // pass.
        testsupport::ScopedEnvironment environment;
        if (faulty) testsupport::FaultyFileSystem::install()->fail(testsupport::FaultyFileSystem::Operation::resolvePath, link, ELOOP);
        EXPECT_EQ(WidgetCenter::shared().stateFilePath(), beside.string() + ".widgets.json") << faulty;
    }
}

// Each environment has its own centre: what a test's environment made ends with it.
TEST(WidgetCenterShared, EachEnvironmentHasItsOwnCentre) {
    testsupport::ScopedEnvironment outer;
    WidgetCenter* const first = &WidgetCenter::shared();
    EXPECT_EQ(&WidgetCenter::shared(), first);
    {
        testsupport::ScopedEnvironment inner;
        // A nested environment has its own centre, which stays the same while it lives; when it
        // ends, the outer environment's centre comes back.
        EXPECT_NE(&WidgetCenter::shared(), first);
        EXPECT_EQ(&WidgetCenter::shared(), &WidgetCenter::shared());
    }
    EXPECT_EQ(&WidgetCenter::shared(), first);
}

}  // namespace
