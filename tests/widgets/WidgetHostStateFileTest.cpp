// The widget host's state file beside the container, as the drawing verbs keep it: placed beside
// the container whatever way its path is written, never written or locked through a planted link,
// and a lock held by another process costs a bounded wait, not the drawing.
#include "ExtensionHarness.h"
#include "platform/widgetkit/WidgetCenter.h"

#include <fcntl.h>
#include <sys/file.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using harness::json;

class WidgetHostStateFileTest : public harness::ExtensionTest {
protected:
    // The host's list of installed widgets beside `container` (nothing when there is no file).
    static json installed(const std::filesystem::path& container) {
        const auto path = container.string() + ".widgets.json";
        if (!std::filesystem::exists(path)) return json::array();
        auto state = json::parse(harness::readFile(path), nullptr, false);
        return state.is_object() && state.contains("widgets") ? state["widgets"] : json("damaged");
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<std::string> render() const {
        return {"render", "--kind", "WaterWidget", "--format", "tree", "--out", (dir_ / "out").string()};
    }
};

TEST_F(WidgetHostStateFileTest, TheStateFileLiesBesideTheContainerHoweverItsPathIsWritten) {
    auto container = seed(harness::baseDescription());
    const json water = json::parse(R"([{"kind": "WaterWidget", "family": "small", "configuration": null}])");
    for (const std::string suffix : {"/.", "/Documents/..", "/", "//./"}) {
        std::filesystem::remove(container.string() + ".widgets.json");
        auto a = ask(container.string() + suffix, render());
        ASSERT_EQ(a.status, 0) << suffix << ": " << a.err;
        EXPECT_EQ(installed(container), water) << suffix;
        for (const auto& e : std::filesystem::recursive_directory_iterator(container)) {
            EXPECT_EQ(e.path().filename().string().find(".widgets.json"), std::string::npos) << suffix << ": " << e.path();
        }
    }
}

// Links planted beside the container: the state file's name is replaced, not written through, and
// the lock file's name is not followed, so nothing is made or changed where the links point.
TEST_F(WidgetHostStateFileTest, PlantedLinksAreNeverFollowed) {
    auto container = seed(harness::baseDescription());
    const std::string state = container.string() + ".widgets.json";
    std::ofstream(dir_ / "victim") << "victim";
    struct Case { const char* what; std::string link; std::filesystem::path target; bool recorded; };
    const Case cases[] = {
        {"dangling lock", state + ".lock", dir_ / "made-through-lock", false},
        {"lock to a file", state + ".lock", dir_ / "victim", false},
        {"state to a file", state, dir_ / "victim", true},
        {"dangling state", state, dir_ / "made-through-state", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(state);
        std::filesystem::remove(state + ".lock");
        std::filesystem::create_symlink(c.target, c.link);
        auto a = ask(container, render());
        EXPECT_EQ(a.status, 0) << c.what << ": " << a.err;
        EXPECT_EQ(installed(container).size(), c.recorded ? 1u : 0u) << c.what;
        EXPECT_EQ(harness::readFile(dir_ / "victim"), "victim") << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "made-through-lock")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "made-through-state")) << c.what;
        std::filesystem::remove(c.link);
    }
}

// Another process holds the lock and never lets go: each drawing verb waits a bounded time, then
// draws and answers without recording its widgets, with one log line; once the lock is free, the
// widgets are recorded again. (The timeout only turns a hang into a failure.)
TEST_F(WidgetHostStateFileTest, ALockHeldElsewhereCostsABoundedWaitNotTheDrawing) {
    auto container = seed(harness::baseDescription());
    const std::string lockPath = container.string() + ".widgets.json.lock";
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::vector<std::vector<std::string>> requests = {render(),
                                                            {"gallery", "--out", (dir_ / "gallery").string()}};
    for (const auto& request : requests) {
        auto a = askGuarded(container, request, 60);
        ASSERT_EQ(a.status, 0) << request[0] << ": " << a.err;
        EXPECT_FALSE(a.body().is_null()) << request[0];
        auto logged = lines(a.programErr());
        ASSERT_EQ(logged.size(), 1u) << request[0] << ": " << a.err;
        EXPECT_NE(logged[0].find("not recorded"), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find(lockPath), std::string::npos) << logged[0];
        EXPECT_EQ(installed(container), json::array()) << request[0];
    }
    ::close(held);
    auto a = askGuarded(container, render(), 60);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_TRUE(a.programErr().empty()) << a.err;
    EXPECT_EQ(installed(container).size(), 1u);
}

// Another process holds the lock and keeps replacing the state file, as a busy host would: the
// whole wait is still bounded (WidgetCenter::kLockWait), after which the drawing is answered
// without being recorded, with one log line. The holder lets go after a while, so that a wait that is not
// bounded shows as a slow answer rather than a hang.
TEST_F(WidgetHostStateFileTest, AHolderThatKeepsReplacingTheStateFileCostsTheSameBoundedWait) {
    auto container = seed(harness::baseDescription());
    const std::string state = container.string() + ".widgets.json";
    const std::string lockPath = state + ".lock";
    // What an answer costs without any wait.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(askGuarded(container, render(), 60).status, 0);
    const auto unhindered = std::chrono::steady_clock::now() - started;
    std::filesystem::remove(state);

    const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread holder([&] {
        const auto until = std::chrono::steady_clock::now() + widgetkit::WidgetCenter::kLockWait * 4;
        for (int n = 0; !done && std::chrono::steady_clock::now() < until; ++n) {
            const std::string next = state + ".next";
            std::ofstream(next) << R"({"widgets": [], "version": )" << n << "}";
            std::filesystem::rename(next, state);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    started = std::chrono::steady_clock::now();
    auto a = askGuarded(container, render(), 60);
    const auto waited = std::chrono::steady_clock::now() - started;
    done = true;
    holder.join();
    ::close(held);

    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_FALSE(a.body().is_null());
    auto logged = lines(a.programErr());
    ASSERT_EQ(logged.size(), 1u) << a.err;
    EXPECT_NE(logged[0].find("not recorded"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(lockPath), std::string::npos) << logged[0];
    EXPECT_EQ(installed(container), json::array());
    // The bound, with room for a loaded machine, and well before the holder lets go.
    EXPECT_GE(waited, widgetkit::WidgetCenter::kLockWait);
    EXPECT_LT(waited, unhindered + widgetkit::WidgetCenter::kLockWait + std::chrono::seconds(8))
        << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
}

}  // namespace
