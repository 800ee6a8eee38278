/*
 * Tests Environment, which holds the values the platform reads: a fixed clock, the default time
 * zone (also ICU's default), the main bundle path, a container override, preferred languages,
 * localization lookups and typed settings of higher layers. It also tests ScopedEnvironment, which
 * puts the current values back when its scope ends. A table pairs each value with a setter from
 * the platform's own API and a reader, so a single test can check restoration one value at a time
 * and for all of them together. Other tests cover independent copies, install swapping the whole
 * environment, zone checks, typed settings and shared instances.
 */
#include "platform/foundation/Environment.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace foundation;
using testsupport::ScopedEnvironment;

namespace {

// Stands for the settings a layer above foundation keeps in the environment.
struct LayerSettings {
    // Tests rely on these defaults; a setting never written reads as level 1 with no names.
    int level = 1;
    std::vector<std::string> names;
};

// Appends a comma after every part, including the last: {"pt-BR", "en"} gives "pt-BR,en,".
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += p + ",";
    return out;
}

NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

// The zone that ICU's own formatters take when given none.
std::string processZone() {
    // createDefault hands back a new object owned by the caller, hence the unique_ptr.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

// One value of the environment: how a test changes it through the platform's own setters, and
// how code reads it.
struct Value {
    // Used only as the trace label for failures.
    const char* name;
    std::function<void()> change;
    std::function<std::string()> read;
};

// dir is captured by value, so the lambdas stay valid after this function returns. Each change
// must give a reading different from the test's starting state, or the ASSERT_NE in the test
// fails. The two zone entries share a setter, but the second reads ICU's own default, which checks
// that the platform zone reaches ICU.
std::vector<Value> everyValue(const std::filesystem::path& dir) {
    return {
        {"clock", [] { Clock::setNow(at("2031-05-06T07:08:09Z")); },
         [] { auto fixed = Clock::overriddenNow(); return fixed ? fixed->iso8601() : std::string("system clock"); }},
        {"time zone", [] { NSTimeZone::setDefaultTimeZone("Asia/Kolkata"); },
         [] { return NSTimeZone::defaultTimeZone().name(); }},
        {"formatters' zone", [] { NSTimeZone::setDefaultTimeZone("Asia/Kolkata"); }, processZone},
        {"main bundle", [dir] { NSBundle::setMainBundlePath(dir); },
         [] { return NSBundle::mainBundle()->bundlePath().string(); }},
        {"container", [dir] { NSFileManager::defaultManager().setContainerOverride(dir / "box"); },
         [] {
             auto c = NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.test");
             return c ? c->string() : std::string("none");
         }},
        {"languages", [] { NSLocale::setPreferredLanguages(std::vector<std::string>{"pt-BR", "en"}); },
         [] { return join(NSLocale::preferredLanguages()) + NSLocale::currentLocale().localeIdentifier(); }},
        {"string lookup", [] { AppLocalization::setStringLookup([](const std::string& key, const std::string&) { return "<" + key + ">"; }); },
         [] { return AppLocalization::localizedString("no.such.key"); }},
        {"locale lookup", [] { AppLocalization::setLocaleLookup([] { return NSLocale::localeWithLocaleIdentifier("tr"); }); },
         [] { return AppLocalization::locale().localeIdentifier(); }},
        {"layer setting",
         [] { Environment::current().updateSetting<LayerSettings>([](LayerSettings& s) { s.level = 7; s.names = {"seven"}; }); },
         [] { auto s = Environment::current().setting<LayerSettings>(); return std::to_string(s.level) + join(s.names); }},
    };
}

TEST(Environment, TheFixturePutsEveryValueBack) {
    testsupport::TempDir dir;
    // The outer scope undoes the test's own Berlin zone when the test ends.
    ScopedEnvironment outer;
    // A zone of the test's own, so that putting it back is seen in ICU's default too.
    ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
    const auto values = everyValue(dir.path());
    std::vector<std::string> before;
    // Readings are taken after the Berlin zone is set, so restoring must bring back Berlin, not
    // the system zone.
    for (const auto& v : values) before.push_back(v.read());

    // One value at a time, and then all of them in one scope.
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].name);
        {
            ScopedEnvironment inner;
            values[i].change();
            ASSERT_NE(values[i].read(), before[i]);  // the change is seen while the scope lasts
        }
        // Read after inner is destroyed, so this checks what the scope put back.
        EXPECT_EQ(values[i].read(), before[i]);
    }
    {
        // Changing every value in one scope checks that restoring one value does not undo or
        // overwrite another.
        ScopedEnvironment inner;
        for (const auto& v : values) v.change();
    }
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].read(), before[i]) << values[i].name;
}

TEST(Environment, NestedScopesPutBackTheirOwnStart) {
    ScopedEnvironment outer;
    Clock::setNow(at("2026-12-14T05:58:24Z"));
    {
        ScopedEnvironment inner;
        EXPECT_EQ(Clock::overriddenNow(), at("2026-12-14T05:58:24Z"));  // a scope starts from what is current
        // Changed only inside inner; when it ends, the outer fixed time returns, not the system
        // clock.
        Clock::setNow(at("2027-01-01T00:00:00Z"));
    }
    EXPECT_EQ(Clock::overriddenNow(), at("2026-12-14T05:58:24Z"));
}

TEST(Environment, ACopyIsIndependentOfTheOriginal) {
    // A default-constructed Environment is not current, so its setters change only this object.
    Environment original;
    original.setFixedNow(at("2026-12-14T05:58:24Z"));
    ASSERT_TRUE(original.setTimeZoneName("Europe/Berlin"));
    original.setContainerOverride(std::filesystem::path("/tmp/original"));
    original.setPreferredLanguages(std::vector<std::string>{"de"});
    original.setStringLookup([](const std::string&, const std::string&) { return std::string("original"); });
    original.setSetting(LayerSettings{2, {"two"}});

    Environment copy = original;
    EXPECT_EQ(copy.fixedNow(), original.fixedNow());
    EXPECT_EQ(copy.timeZoneName(), "Europe/Berlin");
    EXPECT_EQ(copy.containerOverride(), std::filesystem::path("/tmp/original"));
    EXPECT_EQ(copy.preferredLanguages(), std::vector<std::string>{"de"});
    EXPECT_EQ(copy.stringLookup()("k", ""), "original");
    EXPECT_EQ(copy.setting<LayerSettings>().names, std::vector<std::string>{"two"});

    copy.setFixedNow(std::nullopt);
    ASSERT_TRUE(copy.setTimeZoneName("Asia/Tokyo"));
    copy.setContainerOverride(std::nullopt);
    copy.setPreferredLanguages(std::vector<std::string>{"fr"});
    copy.setStringLookup(nullptr);
    // Changes only the copy's own LayerSettings; the original keeps {"two"}.
    copy.updateSetting<LayerSettings>([](LayerSettings& s) { s.names.push_back("copy"); });

    EXPECT_EQ(original.fixedNow(), at("2026-12-14T05:58:24Z"));
    EXPECT_EQ(original.timeZoneName(), "Europe/Berlin");
    EXPECT_EQ(original.containerOverride(), std::filesystem::path("/tmp/original"));
    EXPECT_EQ(original.preferredLanguages(), std::vector<std::string>{"de"});
    // Clearing the copy's lookup leaves the original's lookup in place.
    ASSERT_TRUE(original.stringLookup());
    EXPECT_EQ(original.setting<LayerSettings>().names, std::vector<std::string>{"two"});
    EXPECT_EQ(copy.setting<LayerSettings>().names, (std::vector<std::string>{"two", "copy"}));

    // Assigning copies too: the target changes, the source stays.
    Environment assigned;
    assigned = copy;
    // Changed after the assignment, so assigned keeps level 2 and the copy's Tokyo zone.
    copy.setSetting(LayerSettings{3, {}});
    EXPECT_EQ(assigned.setting<LayerSettings>().level, 2);
    EXPECT_EQ(assigned.timeZoneName(), "Asia/Tokyo");
}

TEST(Environment, AnEnvironmentThatIsNotCurrentLeavesTheProcessAlone) {
    ScopedEnvironment scope;
    ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
    // A copy of the current environment; nothing in it reaches the process until it is installed.
    Environment other = Environment::current();
    ASSERT_TRUE(other.setTimeZoneName("Asia/Tokyo"));
    other.setFixedNow(at("2026-12-14T05:58:24Z"));
    other.setSetting(LayerSettings{9, {}});
    EXPECT_EQ(NSTimeZone::defaultTimeZone().name(), "Europe/Berlin");
    EXPECT_EQ(processZone(), "Europe/Berlin");
    EXPECT_FALSE(Clock::overriddenNow());
    EXPECT_EQ(Environment::current().setting<LayerSettings>().level, 1);
}

TEST(Environment, InstallMakesTheWholeEnvironmentCurrentAndHandsBackThePrevious) {
    ScopedEnvironment scope;
    ASSERT_TRUE(NSTimeZone::setDefaultTimeZone("Europe/Berlin"));
    Environment next = Environment::current();
    next.setFixedNow(at("2026-12-14T05:58:24Z"));
    ASSERT_TRUE(next.setTimeZoneName("Asia/Tokyo"));
    next.setSetting(LayerSettings{4, {"four"}});

    // install applies the given environment to the process: the fixed clock that NSDate::now
    // reads, the NSTimeZone and ICU defaults, and the settings. It returns the environment it
    // replaced, which still holds Berlin, no fixed clock and level 1.
    Environment previous = Environment::install(std::move(next));
    EXPECT_EQ(NSDate::now(), at("2026-12-14T05:58:24Z"));
    EXPECT_EQ(NSTimeZone::defaultTimeZone().name(), "Asia/Tokyo");
    EXPECT_EQ(processZone(), "Asia/Tokyo");
    EXPECT_EQ(Environment::current().setting<LayerSettings>().level, 4);
    EXPECT_FALSE(previous.fixedNow());
    EXPECT_EQ(previous.timeZoneName(), "Europe/Berlin");
    EXPECT_EQ(previous.setting<LayerSettings>().level, 1);

    // Installing the previous environment again puts ICU's zone back and clears the fixed clock,
    // before the scope itself restores anything.
    Environment::install(std::move(previous));
    EXPECT_EQ(processZone(), "Europe/Berlin");
    EXPECT_FALSE(Clock::overriddenNow());
}

TEST(Environment, ZoneNamesAreCheckedAndTheSystemZoneIsTheDefault) {
    Environment environment;
    // No name is set, so effectiveTimeZoneName falls back to the system zone.
    EXPECT_FALSE(environment.timeZoneName());
    EXPECT_EQ(environment.effectiveTimeZoneName(), "UTC");  // the tests run with TZ=UTC
    ASSERT_TRUE(environment.setTimeZoneName("America/New_York"));
    // Unknown and empty names are refused and leave the name already set.
    EXPECT_FALSE(environment.setTimeZoneName("Mars/Olympus"));
    EXPECT_FALSE(environment.setTimeZoneName(""));
    EXPECT_EQ(environment.timeZoneName(), "America/New_York");
    environment.resetTimeZone();
    EXPECT_FALSE(environment.timeZoneName());
    EXPECT_EQ(environment.effectiveTimeZoneName(), "UTC");
}

TEST(Environment, SettingsStartAtTheirDefaultsAndKeepTheirTypesApart) {
    // Has the same field name as LayerSettings but is a different type; settings are kept apart by
    // type.
    struct Other {
        int level = 5;
    };
    Environment environment;
    EXPECT_EQ(environment.setting<LayerSettings>().level, 1);
    // updateSetting returns whatever the lambda returns: the level goes from 1 to 2.
    EXPECT_EQ(environment.updateSetting<LayerSettings>([](LayerSettings& s) { return ++s.level; }), 2);
    EXPECT_EQ(environment.setting<Other>().level, 5);
    environment.setSetting(Other{8});
    // Setting Other did not touch LayerSettings, and readSetting also returns the lambda's result.
    EXPECT_EQ(environment.readSetting<LayerSettings>([](const LayerSettings& s) { return s.level; }), 2);
    EXPECT_EQ(environment.setting<Other>().level, 8);
}

}  // namespace

// A shared instance is made once in an environment, also when threads ask at the same time; a copy
// and a test's scope make their own, and the scope's ends with it.
TEST(Environment, SharedInstancesAreMadeOncePerEnvironmentAndNotCopied) {
    struct Shared {
        int serial;
    };
    ScopedEnvironment environment;
    std::atomic<int> made{0};
    // Each call of make bumps the counter, and serial records its value, so serial shows which
    // call made an instance.
    auto make = [&made] { return std::make_shared<Shared>(Shared{++made}); };

    std::vector<std::shared_ptr<Shared>> seen(8);
    {
        std::vector<std::thread> threads;
        // Eight threads ask at once; each writes only its own slot, and all are joined before seen
        // is read.
        for (auto& slot : seen) threads.emplace_back([&] { slot = Environment::current().instance<Shared>(make); });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(made, 1);
    for (const auto& s : seen) EXPECT_EQ(s, seen.front());

    Environment copy = Environment::current();
    // A copy does not share the instance and makes its own, the second one.
    EXPECT_EQ(copy.instance<Shared>(make)->serial, 2);
    {
        ScopedEnvironment inner;
        // A new scope starts without the instance and makes a third.
        EXPECT_EQ(Environment::current().instance<Shared>(make)->serial, 3);
    }
    // Once inner ends, the current environment has its first instance again, and no further one
    // was made.
    EXPECT_EQ(Environment::current().instance<Shared>(make), seen.front());
    EXPECT_EQ(made, 3);
}
