// Runs the real programs for the widget extension's tests: `host-app seed` writes a container
// from a description, the extension answers a request over it. Each test gets its own directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace harness {

using nlohmann::json;

inline const std::string kNow = "2026-12-14T12:00:00Z";

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives the owner every permission on `dir` and on what lies under it, so that a test's folder can
// be removed whatever modes the test left. Links are neither changed nor followed: a test plants
// links to devices and to files outside its folder, and those stay exactly as they were.
inline void restoreOwnerAccess(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    auto grant = [](const fs::path& p) {
        std::error_code ec;
        if (fs::symlink_status(p, ec).type() != fs::file_type::directory &&
            fs::symlink_status(p, ec).type() != fs::file_type::regular)
            return;
        // nofollow as well: a path swapped for a link after the look is still not followed.
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    };
    grant(dir);
    std::error_code ec;
    if (fs::symlink_status(dir, ec).type() != fs::file_type::directory) return;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        grant(it->path());
    }
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Answer {
    int status = -1;
    std::string out;
    std::string err;
    json body() const {
        auto j = json::parse(out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << out << err;
        return j;
    }
    // Standard error as the program wrote it, without the summary that a sanitizer build's leak
    // checker adds at exit when its suppressions (the font library's) were used.
    std::string programErr() const {
        const size_t summary = err.find("-----------------------------------------------------\nSuppressions used:");
        return summary == std::string::npos ? err : err.substr(0, summary);
    }
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("widget-extension-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        restoreOwnerAccess(dir_);
        std::filesystem::remove_all(dir_, ec);
    }

    static std::filesystem::path extension() {
        return std::filesystem::path(JUSK_BINARY_DIR) / "QuorvaneOneCircleWidgetExtension.appex" /
               "QuorvaneOneCircleWidgetExtension";
    }
    static std::filesystem::path hostApp() { return std::filesystem::path(JUSK_BINARY_DIR) / "host-app"; }

    Answer runProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
        auto out = dir_ / "stdout", err = dir_ / "stderr";
        std::string cmd = shellQuote(program.string());
        // Appended piece by piece: " " + text inserts at the front, which g++ 12 misreads as an
        // overlapping copy (-Wrestrict) once it is inlined.
        for (const auto& a : args) {
            cmd += ' ';
            cmd += shellQuote(a);
        }
        cmd += " >";
        cmd += shellQuote(out.string());
        cmd += " 2>";
        cmd += shellQuote(err.string());
        cmd += " </dev/null";
        int rc = std::system(cmd.c_str());
        Answer a;
        a.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        a.out = readFile(out);
        a.err = readFile(err);
        return a;
    }

    // A new container seeded from `description`, at `now` in UTC.
    std::filesystem::path seed(const json& description, const std::string& now = kNow) {
        auto container = dir_ / ("container-" + std::to_string(++containers_));
        auto file = dir_ / "description.json";
        std::ofstream(file) << description.dump();
        auto a = runProgram(hostApp(), {"seed", "--container", container.string(), "--from", file.string(), "--now",
                                        now, "--tz", "UTC"});
        EXPECT_EQ(a.status, 0) << a.err;
        return container;
    }

    // The extension's answer over a container, at `now` in UTC, in English.
    Answer ask(const std::filesystem::path& container, std::vector<std::string> args, const std::string& now = kNow) {
        return runProgram(extension(), withDevice(std::move(args), container, now));
    }

    // The same at kNow, stopped after `seconds` (and killed ten seconds later) if it hangs, so that
    // a hang fails this test (timeout's status, 124) instead of holding up the whole run.
    Answer askGuarded(const std::filesystem::path& container, std::vector<std::string> args, int seconds) {
        args = withDevice(std::move(args), container, kNow);
        args.insert(args.begin(), {"--kill-after=10", std::to_string(seconds), extension().string()});
        return runProgram("/usr/bin/timeout", args);
    }

    // The request's arguments followed by the device: the container, `now`, UTC and English.
    static std::vector<std::string> withDevice(std::vector<std::string> args, const std::filesystem::path& container,
                                               const std::string& now) {
        args.insert(args.end(), {"--container", container.string(), "--now", now, "--tz", "UTC", "--lang", "en"});
        return args;
    }

    // The snapshot record of a widget over a description.
    json snapshotData(const json& description, const std::string& kind = "FourCirclesWidget") {
        auto a = ask(seed(description), {"snapshot", "--kind", kind});
        EXPECT_EQ(a.status, 0) << a.err;
        return a.body()["entry"]["data"];
    }

    std::filesystem::path dir_;
    int containers_ = 0;
};

// The demo's container: something in every part the widgets read (the day, meals, foods,
// favourites, recipes, fasts).
inline json sampleDescription() {
    return json::parse(readFile(std::filesystem::path(JUSK_SOURCE_DIR) / "examples" / "sample-container.json"));
}

// A day of the host app with goals and the calculator done, and nothing eaten.
inline json baseDescription() {
    return json::parse(R"({
      "settings": {"goalCalories": 2000, "goalNetCarbs": 25, "goalProtein": 100, "goalFat": 212, "goalWater": 2000,
                   "energyUnits": 0, "waterUnits": 0, "weight": 80, "bodyFatPercentage": 20, "activity": 2, "goal": 1},
      "defaults": {"calculatorfinish": true, "activity_goals_is_off": true},
      "store": {"JuskDay": [{"ref": "d0", "date": "today"}]}
    })");
}

}  // namespace harness
