/*
 * Tests Settings, which loads Settings.plist from the app group container into typed properties,
 * falls back to defaults, and saves by merging into that file. The fixture points the file
 * manager's container at a fresh temporary directory. It also counts
 * JuskEmptySettingsInitializedNotification, which a constructed Settings posts once when the file
 * is missing or unreadable, but not when the bundle has no app group. Tests write a file,
 * construct Settings, then check the properties or the saved dictionary. When no file exists, save
 * copies the bundled default and then sets every key.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempDir.h"
#include "widgetdata/Settings.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using foundation::NSDate;
using foundation::NSNotificationCenter;
using foundation::NSNumber;
using foundation::PropertyList;
using foundation::PropertyListFormat;
using foundation::PropertyListSerialization;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Every Settings in these tests reads and writes under container's path. The observer counts
    // posts so each test can check whether loading fell back to defaults with a notification.
    void SetUp() override {
        foundation::NSFileManager::defaultManager().setContainerOverride(container.path());
        token = NSNotificationCenter::defaultCenter().addObserverForName(
            JuskEmptySettingsInitializedNotification, [this](const foundation::NSNotification&) { ++notifications; });
    }
    // The observer must be removed because the lambda captures this; a post after the fixture is
    // gone would otherwise write through a pointer to a destroyed object.
    void TearDown() override { NSNotificationCenter::defaultCenter().removeObserver(token); }
    std::filesystem::path file() const { return container / "Settings.plist"; }
    // ASSERT_TRUE inside a helper returns only from the helper, so the test body still runs after
    // a failed write. The default format is XML.
    void write(const PropertyList::Dictionary& values, PropertyListFormat format = PropertyListFormat::xml) {
        ASSERT_TRUE(PropertyListSerialization::writeFile(file(), PropertyList(values), format));
    }
    // An unreadable or absent file gives an empty dictionary, so contains reports false for every
    // key.
    PropertyList::Dictionary onDisk() const {
        auto read = PropertyListSerialization::readFile(file());
        return read ? read.value->asDictionary() : PropertyList::Dictionary{};
    }

    // Members are destroyed in reverse order, so container's directory is removed before
    // environment goes.
    testsupport::ScopedEnvironment environment;
    testsupport::TempDir container;
    NSNotificationCenter::Token token = 0;
    // Tests reset this to 0 before constructing a later Settings when only that object's post
    // matters.
    int notifications = 0;
};

// These are the values a Settings holds when nothing usable was loaded. weightUnit is lb with raw
// 1, gender has raw 2, dislikedFoodTypes is the single none, and weightInDate is empty.
void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.goalCalories(), 2475);
    EXPECT_EQ(s.goalFat(), 212);
    EXPECT_EQ(s.goalProtein(), 111);
    EXPECT_EQ(s.goalCarbs(), 31);
    EXPECT_EQ(s.goalWater(), 2000);
    EXPECT_EQ(s.weightUnit(), WeightUnit::lb);
    EXPECT_EQ(static_cast<int64_t>(s.weightUnit()), 1);
    EXPECT_EQ(static_cast<int64_t>(s.gender()), 2);
    EXPECT_EQ(s.energyUnit(), EnergyUnit::kcal);
    EXPECT_EQ(s.waterUnit(), WaterUnit::ml);
    EXPECT_EQ(s.age(), 0);
    EXPECT_EQ(s.weight(), 0);
    EXPECT_EQ(s.activityLevel(), ActivityLevel::unknown);
    EXPECT_FALSE(s.weightInDate());
    EXPECT_EQ(s.name(), "");
    EXPECT_EQ(s.dislikedFoodTypes(), std::vector<DislikedFoodType>{DislikedFoodType::none});
}

// The test bundle without an "AppGroupIdentifier" for one scope.
class BundleWithoutAppGroup {
public:
    // AppGroupIdentifier is written as an integer, not a string, so Settings::settingsFilePath
    // gives nothing while this object lives. The directory becomes the main bundle path.
    BundleWithoutAppGroup() {
        std::ofstream(dir_ / "Info.plist") << "<plist><dict><key>AppGroupIdentifier</key><integer>5</integer></dict></plist>";
        foundation::NSBundle::setMainBundlePath(dir_.path());
    }

private:
    testsupport::ScopedEnvironment environment_;
    testsupport::TempDir dir_;
};

}  // namespace

// Loading does not create a missing file; it yields only the defaults and one notification.
TEST_F(SettingsTest, MissingFileGivesDefaultsAndOneNotification) {
    Settings s;
    expectDefaults(s);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// Without an app group there is no path. Loading posts nothing and save writes nothing, so the
// container stays empty even after a change.
TEST_F(SettingsTest, NoAppGroupGivesDefaultsSilently) {
    BundleWithoutAppGroup noGroup;  // the value is not a text
    EXPECT_FALSE(Settings::settingsFilePath());
    Settings s;
    expectDefaults(s);
    EXPECT_EQ(notifications, 0);
    s.setGoalCalories(1);
    s.save();
    EXPECT_TRUE(std::filesystem::is_empty(container.path()));
}

// Each content must give defaults and exactly one post: empty, not a property list, a cut binary
// list, an unterminated XML dictionary, or a root that is an array or an integer. The counter is
// reset each round because the same fixture counts every post.
TEST_F(SettingsTest, UnreadableFilesGiveDefaultsAndANotification) {
    const std::string whole = *PropertyListSerialization::dataWithPropertyList(
        PropertyList(PropertyList::Dictionary{{"goalCalories", 1800}}), PropertyListFormat::binary);
    const std::string contents[] = {
        "", "garbage", whole.substr(0, whole.size() - 5), whole.substr(0, 8), "<plist><dict><key>goalCalories</key>",
        "<plist><array><integer>1</integer></array></plist>", "<plist><integer>1</integer></plist>",
    };
    for (const auto& bytes : contents) {
        SCOPED_TRACE(bytes.substr(0, 30));
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
        notifications = 0;
        Settings s;
        expectDefaults(s);
        EXPECT_EQ(notifications, 1);
    }
    std::filesystem::remove(file());
    // A directory in the file's place must also give defaults rather than fail.
    std::filesystem::create_directory(file());  // a directory where the file should be
    Settings s;
    expectDefaults(s);
}

// Keys in the file differ from accessor names: goalNetCarbs fills goalCarbs, goalKg fills
// weightGoalKg, goal fills weightGoal, and a stray goalCarbs key is ignored. XML and binary files
// must load identically and post nothing.
TEST_F(SettingsTest, EveryKeyLoadsFromXMLAndBinaryAlike) {
    const NSDate weighed = *NSDate::fromISO8601("2026-12-11T08:00:00Z");
    const PropertyList::Dictionary values = {
        {"energyUnits", 2}, {"weightUnits", 0}, {"age", 41}, {"weight", 82.5}, {"goalKg", 75}, {"bodyFatPercentage", 21.5},
        {"gender", 1}, {"activity", 3}, {"goal", 1}, {"goalCalories", 1800}, {"goalFat", 140.5}, {"goalProtein", 95},
        {"goalNetCarbs", 25}, {"goalWater", 2500}, {"weightInDate", weighed}, {"waterUnits", 2}, {"tall", 180},
        {"tallUnits", 1}, {"waterIntakeLevel", 2}, {"sleepType", 3}, {"name", "Alex"}, {"dislikedFoods", PropertyList::Array{2, 4}},
        {"goalCarbs", 99},  // not the key of goalCarbs
    };
    for (auto format : {PropertyListFormat::xml, PropertyListFormat::binary}) {
        SCOPED_TRACE(format == PropertyListFormat::xml ? "xml" : "binary");
        write(values, format);
        Settings s;
        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(s.energyUnit(), EnergyUnit::kJ);
        EXPECT_EQ(s.weightUnit(), WeightUnit::kg);
        EXPECT_EQ(s.age(), 41);
        EXPECT_EQ(s.weight(), 82.5);
        EXPECT_EQ(s.weightGoalKg(), 75.0);
        EXPECT_EQ(s.bodyFatPercentage(), 21.5);
        EXPECT_EQ(static_cast<int64_t>(s.gender()), 1);
        EXPECT_EQ(static_cast<int64_t>(s.activityLevel()), 3);
        EXPECT_EQ(static_cast<int64_t>(s.weightGoal()), 1);
        EXPECT_EQ(s.goalCalories(), 1800.0);
        EXPECT_EQ(s.goalFat(), 140.5);
        EXPECT_EQ(s.goalProtein(), 95.0);
        EXPECT_EQ(s.goalCarbs(), 25.0);
        EXPECT_EQ(s.goalWater(), 2500.0);
        EXPECT_EQ(s.weightInDate(), weighed);
        EXPECT_EQ(s.waterUnit(), WaterUnit::cup);
        EXPECT_EQ(s.tall(), 180);
        EXPECT_EQ(static_cast<int64_t>(s.tallUnit()), 1);
        EXPECT_EQ(static_cast<int64_t>(s.waterIntakeLevel()), 2);
        EXPECT_EQ(static_cast<int64_t>(s.sleepType()), 3);
        EXPECT_EQ(s.name(), "Alex");
        EXPECT_EQ(s.dislikedFoodTypes(), (std::vector<DislikedFoodType>{DislikedFoodType::fish, DislikedFoodType::dairy}));
    }
}

// A string, an array or a date given as a string keeps the default, but booleans and reals count
// as numbers: activity 3.7 becomes 3, gender true becomes 1, goalProtein false becomes 0.
// Out-of-range raw values such as waterUnits 7 and energyUnits -1 are stored as they are. A wrong
// kind posts no notification.
TEST_F(SettingsTest, WrongKindsKeepTheirDefaults) {
    write({{"goalCalories", "2000"}, {"goalFat", PropertyList::Array{1}}, {"activity", 3.7}, {"gender", true},
           {"age", "41"}, {"name", 5}, {"weightInDate", "2026-12-11"}, {"waterUnits", 7}, {"energyUnits", -1},
           {"goalProtein", false}, {"weight", int64_t{-3}}});
    Settings s;
    EXPECT_EQ(s.goalCalories(), 2475);
    EXPECT_EQ(s.goalFat(), 212);
    EXPECT_EQ(static_cast<int64_t>(s.activityLevel()), 3);
    EXPECT_EQ(static_cast<int64_t>(s.gender()), 1);
    EXPECT_EQ(s.age(), 0);
    EXPECT_EQ(s.name(), "");
    EXPECT_FALSE(s.weightInDate());
    EXPECT_EQ(static_cast<int64_t>(s.waterUnit()), 7);  // kept; converters count it as ml
    EXPECT_EQ(static_cast<int64_t>(s.energyUnit()), -1);
    EXPECT_EQ(s.goalProtein(), 0);
    EXPECT_EQ(s.weight(), -3);
    EXPECT_EQ(notifications, 0);
}

// The file may hold integers up to 2^64-1. For an integer property such a number, like a real
// beyond the signed range, is of the wrong kind (the default stays); a real property takes it.
TEST_F(SettingsTest, NumbersBeyondTheIntegerRangeKeepIntegerDefaults) {
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    const PropertyList::Dictionary values{
        {"age", huge},           {"gender", uint64_t{1} << 63}, {"tall", 1e30},
        {"waterUnits", huge},    {"goalCalories", huge},        {"weightUnits", int64_t{2}},
        {"dislikedFoods", PropertyList::Array{1, huge, 3}},
    };
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>age</key><integer>18446744073709551615</integer>"
        "<key>gender</key><integer>9223372036854775808</integer>"
        "<key>tall</key><real>1e30</real>"
        "<key>waterUnits</key><integer>18446744073709551615</integer>"
        "<key>goalCalories</key><integer>18446744073709551615</integer>"
        "<key>weightUnits</key><integer>2</integer>"
        "<key>dislikedFoods</key><array><integer>1</integer><integer>18446744073709551615</integer>"
        "<integer>3</integer></array></dict></plist>";
    // The XML text is written by hand so the file holds the unsigned integers as digits, while the
    // binary form comes from the serializer; both must load alike. age, gender and waterUnits keep
    // their defaults, tall rejects the real 1e30, and goalCalories takes 2^64-1 as a double. In
    // dislikedFoods the huge element is dropped while 1 and 3 stay.
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "written XML" : "binary");
        if (form == 0) std::ofstream(file(), std::ios::binary) << xml;
        else write(values, PropertyListFormat::binary);
        Settings s;
        EXPECT_EQ(s.age(), 0);
        EXPECT_EQ(static_cast<int64_t>(s.gender()), 2);
        EXPECT_EQ(s.tall(), 0);
        EXPECT_EQ(s.waterUnit(), WaterUnit::ml);
        EXPECT_EQ(s.goalCalories(), 18446744073709551615.0);
        EXPECT_EQ(static_cast<int64_t>(s.weightUnit()), 2);
        EXPECT_EQ(s.dislikedFoodTypes(), (std::vector<DislikedFoodType>{DislikedFoodType::meat, DislikedFoodType::chicken}));
        EXPECT_EQ(notifications, 0);
    }
}

TEST_F(SettingsTest, DislikedFoodsAreFiltered) {
    struct Case { PropertyList stored; std::vector<DislikedFoodType> expected; };
    using D = DislikedFoodType;
    const Case cases[] = {
        {PropertyList::Array{1, 7, 3}, {D::meat, D::chicken}},
        {PropertyList::Array{-1}, {}},
        {PropertyList::Array{}, {}},
        {PropertyList::Array{1, "a"}, {D::none}},
        {PropertyList::Array{5, 0, 5.9, true}, {D::egg, D::none, D::egg, D::meat}},
        {PropertyList("1"), {D::none}},
        {PropertyList(PropertyList::Dictionary{{"a", 1}}), {D::none}},
    };
    for (const auto& c : cases) {
        write({{"dislikedFoods", c.stored}});
        Settings s;
        EXPECT_EQ(s.dislikedFoodTypes(), c.expected);
    }
    Settings s;
    // The raw setter filters the same way: 6 has no case, so only 4 and 0 remain.
    s.setDislikedFoodTypesRaw({NSNumber::withInteger(4), NSNumber::withInteger(6), NSNumber::withInteger(0)});
    EXPECT_EQ(s.dislikedFoodTypesRaw(), (std::vector<NSNumber>{NSNumber::withInteger(4), NSNumber::withInteger(0)}));
    EXPECT_FALSE(DislikedFoodTypeFromRawValue(6));
    EXPECT_EQ(DislikedFoodTypeFromRawValue(2), DislikedFoodType::fish);
}

// With no file, save copies the bundled default and then writes every property, so the file holds
// the default's 21 keys. Goals are saved as reals, units as integers, and weightInDate only when
// set. A second Settings then reads the saved values without a notification.
TEST_F(SettingsTest, SaveCopiesTheDefaultFileThenSetsEveryKey) {
    Settings s;
    s.setGoalCalories(1650);
    s.setWaterUnit(WaterUnit::flOz);
    s.setName("Sam");
    s.setDislikedFoodTypes({DislikedFoodType::egg});
    s.save();
    auto saved = onDisk();
    EXPECT_EQ(saved.size(), 21u);  // every key but "weightInDate"
    EXPECT_EQ(saved.at("goalCalories"), PropertyList(1650.0));
    EXPECT_EQ(saved.at("waterUnits"), PropertyList(1));
    EXPECT_EQ(saved.at("weightUnits"), PropertyList(1));
    EXPECT_EQ(saved.at("gender"), PropertyList(2));
    EXPECT_EQ(saved.at("goalNetCarbs"), PropertyList(31.0));
    EXPECT_EQ(saved.at("name"), PropertyList("Sam"));
    EXPECT_EQ(saved.at("dislikedFoods"), PropertyList(PropertyList::Array{5}));
    EXPECT_FALSE(saved.contains("weightInDate"));

    notifications = 0;
    Settings again;
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(again.goalCalories(), 1650);
    EXPECT_EQ(again.waterUnit(), WaterUnit::flOz);
    EXPECT_EQ(again.dislikedFoodTypes(), std::vector<DislikedFoodType>{DislikedFoodType::egg});
}

// Save writes into the existing file, so hostOnly, a key Settings does not know, survives.
// Clearing weightInDate removes its key, and the integer goalCalories comes back as the real
// 1800.0.
TEST_F(SettingsTest, SaveKeepsUnknownKeysAndDropsAMissingWeighInDate) {
    const NSDate weighed = *NSDate::fromISO8601("2026-12-11T08:00:00Z");
    write({{"weightInDate", weighed}, {"hostOnly", "keep me"}, {"goalCalories", 1800}}, PropertyListFormat::binary);
    Settings s;
    EXPECT_EQ(s.weightInDate(), weighed);
    s.save();
    EXPECT_EQ(onDisk().at("weightInDate"), PropertyList(weighed));
    s.setWeightInDate(std::nullopt);
    s.save();
    auto saved = onDisk();
    EXPECT_FALSE(saved.contains("weightInDate"));
    EXPECT_EQ(saved.at("hostOnly"), PropertyList("keep me"));
    EXPECT_EQ(saved.at("goalCalories"), PropertyList(1800.0));
}

// A file that cannot be read is neither overwritten nor replaced by the default copy.
TEST_F(SettingsTest, SaveLeavesAnUnreadableFileAlone) {
    std::ofstream(file()) << "<plist><dict>";
    Settings s;
    s.save();
    std::ifstream in(file());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<plist><dict>");
}

// Pointing the container at a directory that does not exist makes the copy fail. The failure must
// reach the log as one line beginning "Error: " and naming Settings, and no directory may be
// created.
TEST_F(SettingsTest, FailedCopyIsLoggedNotWrittenToStandardOutput) {
    foundation::NSFileManager::defaultManager().setContainerOverride(container / "missing");
    Settings s;
    foundation::LogCapture log;
    testing::internal::CaptureStdout();
    s.save();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");  // standard output carries the JSON answers
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Error: ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("Settings"), std::string::npos) << log.lines()[0];
    EXPECT_FALSE(std::filesystem::exists(container / "missing"));
}

// resetSettings zeroes the goals and body values, sets goalWater to 2000 and gender to raw 2, and
// empties the name. It sets dislikedFoods to the single none, drops weightInDate, and leaves all
// four unit keys as they were.
TEST_F(SettingsTest, ResetThenSaveZeroesGoalsAndKeepsUnits) {
    write({{"energyUnits", 2}, {"weightUnits", 2}, {"waterUnits", 1}, {"tallUnits", 1}, {"goalCalories", 1800},
           {"name", "Alex"}, {"gender", 0}, {"weightInDate", *NSDate::fromISO8601("2026-12-11T08:00:00Z")},
           {"dislikedFoods", PropertyList::Array{3}}, {"goalWater", 3000}});
    Settings s;
    s.resetSettings();
    s.save();
    auto saved = onDisk();
    for (const char* key : {"goalCalories", "goalFat", "goalProtein", "goalNetCarbs", "weight", "goalKg", "bodyFatPercentage"})
        EXPECT_EQ(saved.at(key), PropertyList(0.0)) << key;
    EXPECT_EQ(saved.at("goalWater"), PropertyList(2000.0));
    EXPECT_EQ(saved.at("gender"), PropertyList(2));
    EXPECT_EQ(saved.at("name"), PropertyList(""));
    EXPECT_EQ(saved.at("dislikedFoods"), PropertyList(PropertyList::Array{0}));
    EXPECT_FALSE(saved.contains("weightInDate"));
    EXPECT_EQ(saved.at("energyUnits"), PropertyList(2));
    EXPECT_EQ(saved.at("weightUnits"), PropertyList(2));
    EXPECT_EQ(saved.at("waterUnits"), PropertyList(1));
    EXPECT_EQ(saved.at("tallUnits"), PropertyList(1));
}

// sharedSettings returns one instance loaded on first use; later file changes reach only newly
// constructed Settings objects.
TEST_F(SettingsTest, SharedInstanceReadsTheFileOnce) {
    write({{"goalCalories", 1800}});
    Settings& shared = Settings::sharedSettings();
    EXPECT_EQ(&shared, &Settings::sharedSettings());
    EXPECT_EQ(shared.goalCalories(), 1800);
    write({{"goalCalories", 1500}});
    EXPECT_EQ(Settings::sharedSettings().goalCalories(), 1800);
    EXPECT_EQ(Settings().goalCalories(), 1500);
}

// The energy cases run kcal, cal, kJ, matching raw values 0, 1 and 2, so energyUnits 2 in a file
// means kJ. The weight cases end at raw 2.
TEST(SettingsUnits, AllCases) {
    EXPECT_EQ(EnergyUnitAllCases(), (std::vector<EnergyUnit>{EnergyUnit::kcal, EnergyUnit::cal, EnergyUnit::kJ}));
    EXPECT_EQ(WeightUnitAllCases().size(), 3u);
    EXPECT_EQ(static_cast<int64_t>(WeightUnitAllCases().back()), 2);
}

// Energies are stored in kilocalories; only kilojoules convert. A raw value without a case (the
// file may hold any number) counts as kcal.
TEST(SettingsUnits, EnergyFactorConvertsOnlyToKilojoules) {
    struct Case {
        int64_t raw;
        double perKilocalorie;  // what 1 kcal shows as
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 4.184}, {3, 1.0}, {-1, 1.0}};
    // energyFactor is usable in constant expressions, which the static_assert below relies on;
    // every raw value but kJ maps 1 kcal to 1.0.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(energyFactor(static_cast<EnergyUnit>(c.raw)), c.perKilocalorie) << c.raw;
    static_assert(energyFactor(EnergyUnit::kJ) > energyFactor(EnergyUnit::kcal));
}

// The bundled default must hold 21 entries, the same count a first save leaves on disk.
TEST(SettingsResource, DefaultFileHoldsEveryKey) {
    auto resource = foundation::NSBundle::mainBundle()->pathForResource("Settings", "plist");
    ASSERT_TRUE(resource);
    auto read = PropertyListSerialization::readFile(*resource);
    ASSERT_TRUE(read) << read.error;
    ASSERT_TRUE(read.value->isDictionary());
    EXPECT_EQ(read.value->asDictionary().size(), 21u);
}
