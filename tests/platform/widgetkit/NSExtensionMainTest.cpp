#include "platform/widgetkit/NSExtensionMain.h"

#include "platform/cloudkit/CKContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/widgetkit/SystemVersion.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using foundation::NSDate;
using namespace widgetkit;

// A counting widget: one entry a minute for `count` minutes, then a reload at the last one.
struct CountEntry {
    NSDate date;
    int value = 0;
    std::optional<std::string> configuration;
};

nlohmann::ordered_json toJSON(const CountEntry& e) {
    nlohmann::ordered_json j;
    j["date"] = e.date.iso8601();
    j["value"] = e.value;
    if (e.configuration) j["configuration"] = *e.configuration;
    return j;
}

struct CountProvider {
    using Entry = CountEntry;
    int count = 3;
    Entry placeholder(const TimelineProviderContext&) const { return {NSDate::now(), -1, std::nullopt}; }
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(Entry)>& completion) const {
        completion({NSDate::now(), static_cast<int>(context.family), std::nullopt});
    }
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<Entry>)>& completion) const {
        Timeline<Entry> t;
        for (int i = 0; i < count; ++i) t.entries.push_back({NSDate::now().dateByAddingTimeInterval(60.0 * i), i, std::nullopt});
        t.policy = TimelineReloadPolicy::after(t.entries.back().date);
        completion(t);
    }
};

struct ChoiceIntent {
    std::optional<std::string> type;
};

struct ChoiceProvider {
    using Entry = CountEntry;
    using Intent = ChoiceIntent;
    Entry placeholder(const TimelineProviderContext&) const { return {NSDate::now(), 0, std::nullopt}; }
    void getSnapshot(std::shared_ptr<Intent> intent, const TimelineProviderContext&,
                     const std::function<void(Entry)>& completion) const {
        completion({NSDate::now(), 1, intent->type.value_or("unset")});
    }
    void getTimeline(std::shared_ptr<Intent> intent, const TimelineProviderContext&,
                     const std::function<void(Timeline<Entry>)>& completion) const {
        completion({{{NSDate::now(), 2, intent->type.value_or("unset")}}, TimelineReloadPolicy::never()});
    }
};

// A provider that forgets to call its completion.
struct SilentProvider {
    using Entry = CountEntry;
    Entry placeholder(const TimelineProviderContext&) const { return {}; }
    void getSnapshot(const TimelineProviderContext&, const std::function<void(Entry)>&) const {}
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<Entry>)>&) const {}
};

struct CountWidget {
    std::string kind = "Count Widget";
    WidgetConfiguration body() const {
        if (!isOperatingSystemAtLeast(15)) return EmptyWidgetConfiguration();
        auto c = StaticConfiguration(kind, CountProvider{}, [](const CountEntry& e) { return e.value * 10; })
                     .configurationDisplayName("Count")
                     .description("Counts minutes")
                     .supportedFamilies({WidgetFamily::systemMedium, WidgetFamily::systemSmall});
        return isOperatingSystemAtLeast(17) ? c.contentMarginsDisabled() : c;
    }
};

struct ChoiceWidget {
    std::string kind = "ChoiceWidget";
    WidgetConfiguration body() const {
        IntentType<ChoiceIntent> intent{[](const std::optional<std::string>& id) {
            return std::make_shared<ChoiceIntent>(ChoiceIntent{id});
        }};
        return IntentConfiguration(kind, intent, ChoiceProvider{}, nullptr)
            .configurationDisplayName("Choice")
            .supportedFamilies({WidgetFamily::systemLarge});
    }
};

struct SilentWidget {
    std::string kind = "Silent";
    WidgetConfiguration body() const { return StaticConfiguration(kind, SilentProvider{}, nullptr); }
};

struct TestBundle : WidgetBundle {
    std::vector<WidgetConfiguration> body() const override {
        return WidgetBundleBuilder(CountWidget{}, ChoiceWidget{}, SilentWidget{});
    }
};

struct Answer {
    int status;
    std::string out;
    std::string err;
};

class NSExtensionMainTest : public ::testing::Test {
protected:
    testsupport::ScopedEnvironment environment_;

    Answer run(std::vector<std::string> arguments) {
        std::ostringstream out, err;
        int status = NSExtensionMain(arguments, [] { WidgetBundle::main<TestBundle>(); return 0; }, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(NSExtensionMainTest, WidgetsListsTheBundleInOrderAndHonoursTheSystemVersion) {
    auto a = run({"widgets", "--os", "17"});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0]["configuration"], "static");
    EXPECT_EQ(j[0]["kind"], "Count Widget");
    EXPECT_EQ(j[0]["families"], nlohmann::json::parse(R"(["medium","small"])"));
    EXPECT_EQ(j[0]["displayName"], "Count");
    EXPECT_EQ(j[0]["description"], "Counts minutes");
    EXPECT_EQ(j[0]["contentMarginsDisabled"], true);
    EXPECT_EQ(j[1]["configuration"], "intent");
    EXPECT_EQ(j[1]["contentMarginsDisabled"], false);

    j = nlohmann::json::parse(run({"widgets", "--os", "16"}).out);
    EXPECT_EQ(j[0]["contentMarginsDisabled"], false);

    j = nlohmann::json::parse(run({"widgets", "--os", "14"}).out);
    EXPECT_EQ(j[0], nlohmann::json::parse(R"({"configuration":"empty"})"));
    // A widget that is not offered cannot be asked for entries.
    EXPECT_EQ(run({"timeline", "--os", "14", "--kind", "Count Widget"}).status, 2);
}

TEST_F(NSExtensionMainTest, TimelineAnswersEntriesAndPolicyAtTheGivenMoment) {
    auto a = run({"timeline", "--kind", "Count Widget", "--now", "2026-12-14T05:58:24Z", "--family", "small"});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["kind"], "Count Widget");
    EXPECT_EQ(j["family"], "small");
    ASSERT_EQ(j["entries"].size(), 3u);
    EXPECT_EQ(j["entries"][0]["date"], "2026-12-14T05:58:24Z");
    EXPECT_EQ(j["entries"][2]["date"], "2026-12-14T06:00:24Z");
    EXPECT_EQ(j["policy"], nlohmann::json::parse(R"({"type":"after","date":"2026-12-14T06:00:24Z"})"));
}

TEST_F(NSExtensionMainTest, EntryVerbsUseTheFirstFamilyAndPassTheIntentChoice) {
    auto j = nlohmann::json::parse(run({"snapshot", "--kind", "Count Widget"}).out);
    EXPECT_EQ(j["family"], "medium");
    EXPECT_EQ(j["entry"]["value"], static_cast<int>(WidgetFamily::systemMedium));

    j = nlohmann::json::parse(run({"placeholder", "--kind", "Count Widget"}).out);
    EXPECT_EQ(j["entry"]["value"], -1);

    j = nlohmann::json::parse(run({"snapshot", "--kind", "ChoiceWidget", "--intent", "water"}).out);
    EXPECT_EQ(j["entry"]["configuration"], "water");
    j = nlohmann::json::parse(run({"timeline", "--kind=ChoiceWidget"}).out);
    EXPECT_EQ(j["entries"][0]["configuration"], "unset");
    EXPECT_EQ(j["policy"], nlohmann::json::parse(R"({"type":"never"})"));
}

TEST_F(NSExtensionMainTest, BadRequestsGiveOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"timeline"},
        {"timeline", "--kind", "Nope"},
        {"timeline", "--kind", "Count Widget", "--family", "huge"},
        {"timeline", "--kind", "Count Widget", "--family", "large"},
        {"timeline", "--kind", "Count Widget", "--intent", "carbs"},
        {"timeline", "--kind", "Count Widget", "--now", "yesterday"},
        {"timeline", "--kind", "Count Widget", "--now", "2026-13-40T00:00:00Z"},
        {"timeline", "--kind", "Count Widget", "--tz", "Mars/Olympus"},
        {"timeline", "--kind", "Count Widget", "--os", "seventeen"},
        {"timeline", "--kind", "Count Widget", "--os", "17.1.2.3"},
        {"timeline", "--kind", "Count Widget", "--os", "17.1."},
        {"timeline", "--kind", "Count Widget", "--icloud", "maybe"},
        {"timeline", "--kind", "Count Widget", "--bogus", "1"},
        {"timeline", "--kind", "Count Widget", "--kind", "Count Widget"},
        {"timeline", "--kind"},
        {"widgets", "--scale", "-1"},
        {"widgets", "--format", "jpeg"},
        {"widgets", "--appearance", "blue"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        auto a = run(args);
        EXPECT_EQ(a.status, 2) << shown;
        EXPECT_TRUE(a.out.empty()) << shown;
        ASSERT_FALSE(a.err.empty()) << shown;
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << shown << ": " << a.err;
    }
    // The malformed option is named.
    EXPECT_NE(run({"timeline", "--kind", "Count Widget", "--now", "x"}).err.find("--now"), std::string::npos);
    // A rejected request leaves the clock alone.
    EXPECT_FALSE(foundation::Clock::overriddenNow().has_value());
}

// Every device value the options reach, as one text.
std::string describe(const foundation::Environment& e) {
    std::ostringstream s;
    auto now = e.fixedNow();
    s << "now=" << (now ? now->iso8601() : "system") << " zone=" << e.timeZoneName().value_or("system")
      << " container=" << (e.containerOverride() ? e.containerOverride()->string() : "default") << " languages=";
    if (auto languages = e.preferredLanguages()) {
        for (const auto& l : *languages) s << l << ",";
    } else {
        s << "LANG";
    }
    auto os = e.setting<HostSettings>().operatingSystemVersion;
    auto answer = e.setting<cloudkit::AccountSettings>().answer;
    s << " os=" << os.majorVersion << "." << os.minorVersion << "." << os.patchVersion
      << " icloud=" << (answer.status ? static_cast<long>(*answer.status) : -1L);
    return s.str();
}

TEST_F(NSExtensionMainTest, OneBadDeviceOptionLeavesTheWholeEnvironmentAsItWas) {
    // Every other option is good and would change something.
    const DeviceOptions good{"/tmp/box", "2026-12-14T05:58:24Z", "de", "Asia/Tokyo", "16.4", "available"};
    struct Case {
        const char* named;
        std::function<void(DeviceOptions&)> spoil;
    };
    const Case cases[] = {
        {"--container", [](DeviceOptions& o) { o.container = ""; }},
        {"--now", [](DeviceOptions& o) { o.now = "yesterday"; }},
        {"--lang", [](DeviceOptions& o) { o.language = ""; }},
        {"--tz", [](DeviceOptions& o) { o.timeZone = "Mars/Olympus"; }},
        {"--os", [](DeviceOptions& o) { o.osVersion = "17.1."; }},
        {"--icloud", [](DeviceOptions& o) { o.iCloud = "maybe"; }},
    };
    const std::string before = describe(foundation::Environment::current());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        DeviceOptions options = good;
        c.spoil(options);
        auto error = applyDeviceOptions(options);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind(c.named, 0), 0u) << *error;
        EXPECT_EQ(describe(foundation::Environment::current()), before);
        EXPECT_EQ(foundation::NSTimeZone::defaultTimeZone().name(), "UTC");

        foundation::Environment built;
        const std::string untouched = describe(built);
        EXPECT_TRUE(applyDeviceOptions(options, built));
        EXPECT_EQ(describe(built), untouched);
    }
    // The good options together change every value, in one step.
    ASSERT_FALSE(applyDeviceOptions(good));
    EXPECT_EQ(describe(foundation::Environment::current()),
              "now=2026-12-14T05:58:24Z zone=Asia/Tokyo container=/tmp/box languages=de, os=16.4.0 icloud=1");
}

TEST_F(NSExtensionMainTest, DeviceOptionsReachTheProcessSettings) {
    auto a = run({"widgets", "--now", "2026-12-14T05:58:24+01:00", "--tz", "Europe/Berlin", "--icloud", "available",
                  "--os", "16.4"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(foundation::NSDate::now().iso8601(), "2026-12-14T04:58:24Z");
    EXPECT_EQ(foundation::NSTimeZone::defaultTimeZone().name(), "Europe/Berlin");
    EXPECT_EQ(cloudkit::CKContainer::simulatedAnswer().status, cloudkit::CKAccountStatus::CKAccountStatusAvailable);
    EXPECT_FALSE(isOperatingSystemAtLeast(17));
    EXPECT_TRUE(isOperatingSystemAtLeast(16, 4));
    // A version with a patch number, as the system reports it.
    ASSERT_EQ(run({"widgets", "--os", "17.1.2"}).status, 0);
    EXPECT_TRUE(isOperatingSystemAtLeast(17, 1));
    EXPECT_FALSE(isOperatingSystemAtLeast(17, 2));
    EXPECT_EQ(operatingSystemVersion().patchVersion, 2);
}

TEST_F(NSExtensionMainTest, TheDefaultAccountAnswerIsNoAccount) {
    // "No account", answered at once.
    ASSERT_EQ(run({"widgets"}).status, 0);
    EXPECT_EQ(cloudkit::CKContainer::simulatedAnswer().status, cloudkit::CKAccountStatus::CKAccountStatusNoAccount);
}

TEST_F(NSExtensionMainTest, AProviderThatNeverCompletesIsAnErrorNotACrash) {
    auto a = run({"timeline", "--kind", "Silent"});
    EXPECT_EQ(a.status, 1);
    EXPECT_FALSE(a.err.empty());
}

TEST(WidgetConfigurationTest, ContentTurnsAHostEntryIntoItsView) {
    auto configuration = CountWidget{}.body();
    ASSERT_TRUE(configuration.hasContent());
    auto entry = configuration.snapshot(std::nullopt, {WidgetFamily::systemSmall, false, ui::widgetSize(WidgetFamily::systemSmall)});
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::any_cast<int>(configuration.content(entry->entry)), 0);
    EXPECT_FALSE(ChoiceWidget{}.body().hasContent());
}

TEST(SystemVersionTest, ParsesAndCompares) {
    struct Case { const char* text; std::optional<std::tuple<int, int, int>> version; };
    const Case cases[] = {{"17", {{17, 0, 0}}},       {"16.4", {{16, 4, 0}}},   {"14", {{14, 0, 0}}},
                          {"17.1.2", {{17, 1, 2}}},   {"15.0.10", {{15, 0, 10}}}, {"", std::nullopt},
                          {"0", std::nullopt},        {"0.1.2", std::nullopt},  {"17.", std::nullopt},
                          {"17.1.", std::nullopt},    {"17..2", std::nullopt},  {".1", std::nullopt},
                          {"17.1.2.3", std::nullopt}, {"17.1.x", std::nullopt}, {"17.1.100", std::nullopt},
                          {"x", std::nullopt},        {"100", std::nullopt},    {"-3", std::nullopt},
                          {"17.-1", std::nullopt}};
    for (const auto& c : cases) {
        auto v = parseOperatingSystemVersion(c.text);
        ASSERT_EQ(v.has_value(), c.version.has_value()) << c.text;
        if (v) {
            EXPECT_EQ(std::make_tuple(v->majorVersion, v->minorVersion, v->patchVersion), *c.version) << c.text;
        }
    }
    testsupport::ScopedEnvironment environment;
    setOperatingSystemVersion({16, 4});
    EXPECT_TRUE(isOperatingSystemAtLeast(15));
    EXPECT_TRUE(isOperatingSystemAtLeast(16, 4));
    EXPECT_FALSE(isOperatingSystemAtLeast(16, 5));
    EXPECT_FALSE(isOperatingSystemAtLeast(17));
}

TEST(WidgetFamilyTest, NamesAndSizes) {
    EXPECT_EQ(debugDescription(WidgetFamily::systemSmall), "systemSmall");
    EXPECT_EQ(debugDescription(WidgetFamily::systemMedium), "systemMedium");
    EXPECT_EQ(debugDescription(WidgetFamily::systemLarge), "systemLarge");
    for (auto f : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge}) {
        EXPECT_EQ(familyFromShortName(shortName(f)), f);
    }
    EXPECT_FALSE(familyFromShortName("systemSmall"));
    EXPECT_EQ(ui::widgetSize(WidgetFamily::systemLarge).height, 382);
}

// The one reading of --scale, which the developer viewer shares: above 0, at most the cap.
TEST(DrawingScaleTest, TakesAPositiveNumberUpToTheCap) {
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"3", 3},        {"0.5", 0.5},    {"16", kMaxDrawingScale}, {"16.01", std::nullopt}, {"1e9", std::nullopt},
        {"0", std::nullopt}, {"-2", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"3x", std::nullopt}, {"", std::nullopt}, {" 3", std::nullopt},
    };
    for (const auto& [text, scale] : cases) EXPECT_EQ(drawingScale(text), scale) << text;
}

}  // namespace

// A complaint names the program it comes from: the running program's file name, or the main
// bundle's executable name when that cannot be read; with neither, the complaint alone.
TEST_F(NSExtensionMainTest, AComplaintStartsWithTheProgramsName) {
    const std::string running = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    ASSERT_FALSE(running.empty());
    testsupport::TempDir named, unnamed;
    std::ofstream(named / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleExecutable</key><string>Bundled Name</string></dict></plist>)";
    struct Case {
        bool executableReadable;
        bool bundleNamed;
        std::string prefix;
    } cases[] = {
        {true, true, running + ": "},
        {true, false, running + ": "},
        {false, true, "Bundled Name: "},
        {false, false, ""},
    };
    const std::vector<std::string> bad = {"timeline", "--kind"};
    const std::string message = [&] {
        const auto err = run(bad).err;
        EXPECT_EQ(err.rfind(running + ": ", 0), 0u) << err;
        return err.substr(std::min(err.size(), running.size() + 2));
    }();
    ASSERT_FALSE(message.empty());
    for (const auto& c : cases) {
        const std::string shown = std::to_string(c.executableReadable) + std::to_string(c.bundleNamed);
        testsupport::ScopedEnvironment scoped;
        foundation::NSBundle::setMainBundlePath(c.bundleNamed ? named.path() : unnamed.path());
        if (!c.executableReadable) {
            testsupport::FaultyFileSystem::install()->fail(testsupport::FaultyFileSystem::Operation::executablePath, {},
                                                           ENOENT);
        }
        EXPECT_EQ(programName() + (programName().empty() ? "" : ": "), c.prefix) << shown;
        const auto a = run(bad);
        EXPECT_EQ(a.status, 2) << shown;
        EXPECT_EQ(a.err, c.prefix + message) << shown;
    }
}
