// The widget extension as the widget host runs it: the widget list, bad requests, containers that
// are missing, empty, damaged or read-only, a settings file in UTF-16, and a container the host
// app has open.
#include "ExtensionHarness.h"

#include "platform/foundation/NSFileManager.h"
#include "store/DatastoreUtility.h"
#include "widgetdata/OneCircleChoices.h"
#include "tests/support/UTF16.h"
#include "tests/support/ScopedEnvironment.h"

#include <map>

#include <sys/stat.h>

namespace {

using harness::json;

class ExtensionCommandLineTest : public harness::ExtensionTest {};

const std::vector<std::string> kKinds = {"FourCirclesWidget", "OneCircleWidget", "WaterWidget", "FastingWidget",
                                         "Food Widget"};

TEST_F(ExtensionCommandLineTest, WidgetListBySystemVersion) {
    auto container = dir_ / "none";
    auto old = ask(container, {"widgets", "--os", "14"});
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(old.body(), json::parse(R"([{"configuration":"empty"},{"configuration":"empty"},{"configuration":"empty"},
                                          {"configuration":"empty"},{"configuration":"empty"}])"));

    struct Expected { const char* configuration; std::vector<std::string> families; };
    const std::map<std::string, Expected> expected = {
        {"FourCirclesWidget", {"static", {"small", "medium", "large"}}},
        {"OneCircleWidget", {"intent", {"small"}}},
        {"WaterWidget", {"static", {"small", "medium"}}},
        {"FastingWidget", {"static", {"small", "medium"}}},
        {"Food Widget", {"intent", {"medium", "large"}}},
    };
    for (const char* os : {"15", "16.4", "17"}) {
        auto list = ask(container, {"widgets", "--os", os}).body();
        ASSERT_EQ(list.size(), 5u) << os;
        for (size_t i = 0; i < 5; ++i) {
            const auto& w = list[i];
            EXPECT_EQ(w["kind"], kKinds[i]) << os;
            EXPECT_EQ(w["configuration"], expected.at(kKinds[i]).configuration) << kKinds[i];
            EXPECT_EQ(w["families"], json(expected.at(kKinds[i]).families)) << kKinds[i];
            EXPECT_EQ(w["contentMarginsDisabled"], std::string(os) == "17") << kKinds[i] << " " << os;
            // Localized texts, not their keys.
            auto name = w["displayName"].get<std::string>(), text = w["description"].get<std::string>();
            EXPECT_FALSE(name.empty()) << kKinds[i];
            EXPECT_EQ(name.find("fasting.widgets14"), std::string::npos) << name;
            EXPECT_EQ(text.find("fasting.widgets14"), std::string::npos) << text;
        }
    }
    // The display texts follow the device language.
    auto en = ask(container, {"widgets"}).body();
    auto de = runProgram(extension(), {"widgets", "--container", container.string(), "--lang", "de"}).body();
    EXPECT_NE(en[0]["description"], de[0]["description"]);
}

TEST_F(ExtensionCommandLineTest, BadRequestsAreRefusedWithOneLine) {
    auto container = seed(harness::baseDescription());
    const std::vector<std::vector<std::string>> cases = {
        {"draw"},
        {"timeline", "--kind", "FoodWidget"},
        {"timeline", "--kind", "OneCircleWidget", "--family", "medium"},
        {"timeline", "--kind", "WaterWidget", "--family", "tiny"},
        {"timeline", "--kind", "WaterWidget", "--now", "14.12.2026"},
        {"snapshot", "--kind", "WaterWidget", "--intent", "water"},
        {"placeholder"},
    };
    for (auto args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        args.insert(args.end(), {"--container", container.string(), "--tz", "UTC"});
        auto a = runProgram(extension(), args);
        EXPECT_EQ(a.status, 2) << shown;
        EXPECT_TRUE(a.out.empty()) << shown;
        ASSERT_FALSE(a.err.empty()) << shown;
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << shown << a.err;
        // Named as the other programs name their complaints.
        EXPECT_EQ(a.err.rfind(extension().filename().string() + ": ", 0), 0u) << shown << a.err;
    }
}

// Every request the host makes, for comparing two containers' answers.
std::vector<std::vector<std::string>> everyRequest() {
    std::vector<std::vector<std::string>> requests = {{"widgets"}};
    for (const auto& kind : kKinds) {
        for (const char* verb : {"placeholder", "snapshot", "timeline"}) requests.push_back({verb, "--kind", kind});
    }
    requests.push_back({"timeline", "--kind", "OneCircleWidget", "--intent", "fasting"});
    requests.push_back({"timeline", "--kind", "Food Widget", "--intent", "Recent"});
    return requests;
}

// Every file and folder under `dir` with its contents (folders as "<dir>").
std::map<std::string, std::string> snapshotOfFiles(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        auto rel = std::filesystem::relative(e.path(), dir).string();
        files[rel] = e.is_directory() ? std::string("<dir>") : harness::readFile(e.path());
    }
    return files;
}

// The names of the entries that were added, removed or changed.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) changed.push_back(name);
    }
    return changed;
}

TEST_F(ExtensionCommandLineTest, AReadOnlyContainerAnswersTheSameAndIsLeftUntouched) {
    auto description = harness::sampleDescription();
    auto writable = seed(description);
    auto readOnly = seed(description);
    std::vector<std::filesystem::path> all = {readOnly};
    for (auto& e : std::filesystem::recursive_directory_iterator(readOnly)) all.push_back(e.path());
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Only what the seeding made: a link is neither changed nor followed.
        const auto type = std::filesystem::symlink_status(*it).type();
        if (type == std::filesystem::file_type::symlink) continue;
        auto perms = type == std::filesystem::file_type::directory ? std::filesystem::perms(0555)
                                                                   : std::filesystem::perms(0444);
        std::filesystem::permissions(*it, perms, std::filesystem::perm_options::replace | std::filesystem::perm_options::nofollow);
    }
    auto before = snapshotOfFiles(readOnly);
    for (const auto& request : everyRequest()) {
        auto a = ask(writable, request), b = ask(readOnly, request);
        EXPECT_EQ(a.status, 0) << request[0] << " " << a.err;
        EXPECT_EQ(b.status, a.status) << request[0];
        EXPECT_EQ(b.out, a.out) << request[0] << (request.size() > 2 ? " " + request[2] : "");
    }
    EXPECT_EQ(changedFiles(before, snapshotOfFiles(readOnly)), std::vector<std::string>{});
}

// The host app keeps the store open and saves while the widgets are asked for: each answer shows
// what the app has saved (as if it had been there from the start), and the extension leaves the
// files, the log and its index included, exactly as the app left them.
TEST_F(ExtensionCommandLineTest, ReadsWhatTheOpenAppSavesAndLeavesTheAppsFilesAlone) {
    testsupport::ScopedEnvironment environment;
    auto description = harness::baseDescription();
    auto container = seed(description);
    auto& files = foundation::NSFileManager::defaultManager();
    files.setContainerOverride(container);
    {
        auto app = DatastoreUtility::initInMemoryStore(false);
        for (double calories : {1200.0, 1750.0}) {
            auto days = app->fetchObjectsWithEntityName("JuskDay", std::nullopt, std::nullopt);
            ASSERT_EQ(days.size(), 1u);
            days[0]->setValue(foundation::NSNumber::withDouble(calories), "currentCalories");
            app->saveContext();

            auto before = snapshotOfFiles(container);
            auto live = ask(container, {"snapshot", "--kind", "FourCirclesWidget"});
            EXPECT_EQ(changedFiles(before, snapshotOfFiles(container)), std::vector<std::string>{}) << calories;

            auto seeded = description;
            seeded["store"]["JuskDay"][0]["currentCalories"] = calories;
            auto expected = ask(seed(seeded), {"snapshot", "--kind", "FourCirclesWidget"});
            ASSERT_EQ(live.status, 0) << live.err;
            EXPECT_EQ(live.body()["entry"], expected.body()["entry"]) << calories;
        }
    }
}

// A settings file that the host app wrote in UTF-16 gives the widgets its goals, as the same file
// in UTF-8 does, in either byte order, with or without a byte order mark.
TEST_F(ExtensionCommandLineTest, AUTF16SettingsFileGivesItsGoals) {
    auto description = harness::baseDescription();
    auto container = seed(description);
    const auto settings = container / "Settings.plist";
    const std::string utf8 = harness::readFile(settings);
    const size_t declared = utf8.find("encoding=\"UTF-8\"");
    ASSERT_NE(declared, std::string::npos) << utf8;
    std::string text = utf8;
    text.replace(declared, 16, "encoding=\"UTF-16\"");

    auto snapshot = [&] {
        auto a = ask(container, {"snapshot", "--kind", "FourCirclesWidget"});
        EXPECT_EQ(a.status, 0) << a.err;
        return a.body()["entry"]["data"];
    };
    const json fromUTF8 = snapshot();
    const json goals = description["settings"];
    EXPECT_EQ(fromUTF8["caloriesData"]["leftValue"], goals["goalCalories"]);
    EXPECT_EQ(fromUTF8["carbsData"]["leftValue"], goals["goalNetCarbs"]);
    EXPECT_EQ(fromUTF8["proteinData"]["leftValue"], goals["goalProtein"]);

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"little-endian with a mark", testsupport::utf16Bytes(text, false)},
        {"big-endian with a mark", testsupport::utf16Bytes(text, true)},
        {"little-endian without a mark", testsupport::utf16Bytes(text, false, false)},
        {"big-endian without a mark", testsupport::utf16Bytes(text, true, false)},
    };
    for (const Case& c : cases) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(snapshot(), fromUTF8) << c.name;
    }
    // Without the file the defaults show, so the goals above came from the file.
    std::filesystem::remove(settings);
    EXPECT_NE(snapshot()["caloriesData"]["leftValue"], goals["goalCalories"]);
}

TEST_F(ExtensionCommandLineTest, MissingEmptyOrDamagedContainersGiveEmptyResults) {
    auto missing = dir_ / "missing";
    auto empty = dir_ / "empty";
    std::filesystem::create_directories(empty);
    auto damaged = dir_ / "damaged";
    std::filesystem::create_directories(damaged / "Documents");
    std::filesystem::create_directories(damaged / "Library" / "Preferences");
    std::ofstream(damaged / "Documents" / "Jusk.sqlite") << "this is not a database";
    std::ofstream(damaged / "Documents" / "JuskLocal.sqlite") << std::string(4096, '\0');
    std::ofstream(damaged / "Settings.plist") << "<plist><dict><key>goalCalories";
    std::ofstream(damaged / "Library" / "Preferences" / "group.com.quorvane.tracker.plist") << "bplist00";

    for (const auto& container : {missing, empty, damaged}) {
        auto name = container.filename().string();
        for (const auto& request : everyRequest()) {
            auto a = ask(container, request);
            EXPECT_EQ(a.status, 0) << name << " " << request[0] << ": " << a.err;
        }
        auto four = ask(container, {"timeline", "--kind", "FourCirclesWidget"}).body();
        ASSERT_EQ(four["entries"].size(), 1u) << name;
        auto data = four["entries"][0]["data"];
        EXPECT_EQ(data["caloriesData"]["eatenValue"], 0) << name;
        EXPECT_TRUE(data["fastingData"].is_null()) << name;
        auto fasting = ask(container, {"timeline", "--kind", "FastingWidget"}).body();
        EXPECT_TRUE(fasting["entries"][0]["data"].is_null()) << name;
        EXPECT_EQ(fasting["policy"]["type"], "never") << name;
        auto food = ask(container, {"snapshot", "--kind", "Food Widget"}).body()["entry"]["data"];
        EXPECT_TRUE(food["recentFoods"].empty()) << name;
        EXPECT_TRUE(food["favoriteFoods"].empty()) << name;
    }
}

// Every widget in every family and option draws to SVG over a full day, template images among
// them, and the drawing process ends cleanly: a sanitizer build reports nothing and exits 0.
TEST_F(ExtensionCommandLineTest, EveryWidgetDrawsToSVG) {
    auto container = seed(harness::sampleDescription());
    struct Widget { std::string kind; std::vector<std::string> families, intents; };
    std::vector<std::string> rings;
    for (OneCircleState state : OneCircleState::allCases()) rings.push_back(rawValue(state));
    const std::vector<Widget> widgets = {
        {"FourCirclesWidget", {"small", "medium", "large"}, {""}},
        {"OneCircleWidget", {"small"}, rings},
        {"WaterWidget", {"small", "medium"}, {""}},
        {"FastingWidget", {"small", "medium"}, {""}},
        {"Food Widget", {"medium", "large"}, {"Recent", "Favorites"}},
    };
    int drawn = 0;
    for (const auto& w : widgets) {
        for (const auto& family : w.families) {
            for (const auto& intent : w.intents) {
                std::string what = w.kind + " " + family + " " + intent;
                auto out = dir_ / ("svg-" + std::to_string(drawn++));
                std::filesystem::create_directories(out);
                std::vector<std::string> args = {"render", "--kind", w.kind, "--family", family, "--format", "svg",
                                                 "--request", "snapshot", "--out", out.string()};
                if (!intent.empty()) args.insert(args.end(), {"--intent", intent});
                auto a = ask(container, args);
                EXPECT_EQ(a.status, 0) << what << ": " << a.err;
                EXPECT_EQ(a.err.find("Sanitizer"), std::string::npos) << what << ": " << a.err;
                if (a.status != 0) continue;
                auto svg = harness::readFile(a.body()["entry"]["file"].get<std::string>());
                EXPECT_NE(svg.find("<svg"), std::string::npos) << what;
                EXPECT_NE(svg.find("</svg>"), std::string::npos) << what;
            }
        }
    }
}

}  // namespace

namespace {

// A `TZ` (without --tz) whose file is there but is not a regular file is ignored: the answer is
// that of the host's zone, as without `TZ`, and comes at once. A FIFO among them would hold the
// zone lookup up for good, so each request is stopped (status 124) if it takes too long.
TEST_F(ExtensionCommandLineTest, ATZNamingNoRegularFileIsIgnored) {
    const auto container = seed(harness::sampleDescription());
    const auto fifo = dir_ / "zone-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, dir_ / "zone-link");
    const std::vector<std::string> request = {"timeline", "--kind", "FastingWidget", "--family", "medium",
                                              "--container", container.string(), "--now", harness::kNow,
                                              "--lang", "en"};
    // `env` runs the extension with the variables given, TZ and TZDIR first taken away.
    auto askWith = [&](const std::vector<std::string>& variables) {
        std::vector<std::string> args = {"20", "/usr/bin/env", "-u", "TZ", "-u", "TZDIR"};
        args.insert(args.end(), variables.begin(), variables.end());
        args.push_back(extension().string());
        args.insert(args.end(), request.begin(), request.end());
        return runProgram("/usr/bin/timeout", args);
    };
    const auto host = askWith({});
    ASSERT_EQ(host.status, 0) << host.err;

    struct Case {
        const char* what;
        std::vector<std::string> variables;
    };
    const Case cases[] = {
        {"a FIFO", {"TZ=" + fifo.string()}},
        {"a FIFO after ':'", {"TZ=:" + fifo.string()}},
        {"a link to a FIFO", {"TZ=" + (dir_ / "zone-link").string()}},
        {"a FIFO in TZDIR", {"TZDIR=" + dir_.string(), "TZ=zone-fifo"}},
        {"a FIFO from the zoneinfo folder", {"TZ=../../.." + fifo.string()}},
        {"a folder", {"TZ=" + dir_.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = askWith(c.variables);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(a.body(), host.body());
        EXPECT_EQ(a.programErr(), host.programErr());
    }
}

}  // namespace
