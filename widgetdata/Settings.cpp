/*
 * Settings the host app keeps in a property-list file in the app group's container. One instance
 * per environment loads the file at construction, key by key, and keeps a key's value only when it
 * has the kind the member takes. save reads the file again, first copying the bundled
 * Settings.plist when it is absent, and overwrites only its own keys, so any other keys in the
 * file survive. resetSettings changes memory alone; nothing reaches the file until save.
 */
#include "widgetdata/Settings.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"


using foundation::NSNumber;
using foundation::PropertyList;

// Raw values 0 to 5 map to cases; any other value gives nothing and is dropped by
// setDislikedFoodTypesRaw.
std::optional<DislikedFoodType> DislikedFoodTypeFromRawValue(int64_t rawValue) {
    if (rawValue < 0 || rawValue > 5) return std::nullopt;
    return static_cast<DislikedFoodType>(rawValue);
}

std::vector<EnergyUnit>& EnergyUnitAllCases() {
    static std::vector<EnergyUnit> cases{EnergyUnit::kcal, EnergyUnit::cal, EnergyUnit::kJ};
    return cases;
}

std::vector<WeightUnit>& WeightUnitAllCases() {
    static std::vector<WeightUnit> cases{WeightUnit::kg, WeightUnit::lb, WeightUnit::st};
    return cases;
}

Settings& Settings::sharedSettings() {
    // Read once, on first use, and kept by the process's environment (a test's reads its own).
    return *foundation::Environment::current().instance<Settings>([] { return std::make_shared<Settings>(); });
}

// There is no path when the Info entry "AppGroupIdentifier" is missing or its container cannot be
// resolved. The constructor then keeps its defaults, and save writes nothing.
std::optional<std::filesystem::path> Settings::settingsFilePath() {
    auto group = foundation::NSBundle::mainBundle()->infoString("AppGroupIdentifier");
    if (!group) return std::nullopt;
    auto container = foundation::NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(*group);
    if (!container) return std::nullopt;
    return *container / "Settings.plist";
}

namespace {

// Reads one key into a property when it holds a value of the kind the property takes.
class Loader {
public:
    explicit Loader(const PropertyList& file) : file_(file) {}

    // A number that no signed 64-bit integer holds (an integer above 2^63-1, a real beyond the
    // range) is of the wrong kind for an integer property, like a text: the default stays.
    template <typename T>
    void integer(const std::string& key, T& property) const {
        // A missing key, or a text such as "70", leaves the member at its default; an integer is
        // cast straight to the member's type.
        const PropertyList* v = file_.objectForKey(key);
        if (!v) return;
        if (auto i = v->integerValue()) property = static_cast<T>(*i);
    }
    void real(const std::string& key, double& property) const {
        const PropertyList* v = file_.objectForKey(key);
        // Integers and reals both count as numbers and are read as doubles.
        if (v && v->isNumber()) property = v->asReal();
    }
    void date(const std::string& key, std::optional<foundation::NSDate>& property) const {
        const PropertyList* v = file_.objectForKey(key);
        if (v && v->isDate()) property = v->asDate();
    }
    void string(const std::string& key, std::string& property) const {
        const PropertyList* v = file_.objectForKey(key);
        if (v && v->isString()) property = v->asString();
    }
    // An array whose every element is a number.
    std::optional<std::vector<NSNumber>> numbers(const std::string& key) const {
        const PropertyList* v = file_.objectForKey(key);
        if (!v || !v->isArray()) return std::nullopt;
        std::vector<NSNumber> out;
        for (const auto& item : v->asArray()) {
            if (!item.isNumber()) return std::nullopt;
            out.push_back(item.numberValue());
        }
        return out;
    }

private:
    const PropertyList& file_;
};

// An enum is stored as its underlying integer, which is the kind Loader::integer reads back.
template <typename E>
PropertyList raw(E value) {
    return PropertyList(static_cast<int64_t>(value));
}

}  // namespace

Settings::Settings() {
    const auto path = settingsFilePath();
    // Without a path, no notification is posted and every default stays.
    if (!path) return;
    auto read = foundation::PropertyListSerialization::readFile(*path);
    // When the file gives no dictionary, observers are told that the settings start out empty, and
    // the defaults stay.
    if (!read.value || !read.value->isDictionary()) {
        foundation::NSNotificationCenter::defaultCenter().postNotificationName(JuskEmptySettingsInitializedNotification);
        return;
    }
    // Keys are independent: a missing or wrongly typed key keeps only that member's default.
    const Loader load(*read.value);
    load.integer(keyEnergyUnit(), energyUnit_);
    load.integer(keyWeightUnit(), weightUnit_);
    load.integer(keyAge(), age_);
    load.real(keyWeight(), weight_);
    load.real(keyWeightGoalKg(), weightGoalKg_);
    load.real(keyBodyFatPercentage(), bodyFatPercentage_);
    load.integer(keyGender(), gender_);
    load.integer(keyActivity(), activityLevel_);
    load.integer(keyWeightGoal(), weightGoal_);
    load.real(keyGoalCalories(), goalCalories_);
    load.real(keyGoalFat(), goalFat_);
    load.real(keyGoalProtein(), goalProtein_);
    load.real(keyGoalCarbs(), goalCarbs_);
    load.real(keyGoalWater(), goalWater_);
    load.date(keyWeightInDate(), weightInDate_);
    load.integer(keyWaterUnit(), waterUnit_);
    load.integer(keyTall(), tall_);
    load.integer(keyTallUnit(), tallUnit_);
    load.integer(keyWaterIntakeLevel(), waterIntakeLevel_);
    load.integer(keySleepType(), sleepType_);
    load.string(keyName(), name_);
    // For example, [0, 9, 3] keeps the types with raw values 0 and 3; an empty array empties the
    // list.
    if (auto disliked = load.numbers(keyDislikedFoods())) setDislikedFoodTypesRaw(*disliked);
}

std::vector<NSNumber> Settings::dislikedFoodTypesRaw() const {
    std::vector<NSNumber> out;
    for (auto t : dislikedFoodTypes_) out.push_back(NSNumber::withInteger(static_cast<int64_t>(t)));
    return out;
}

void Settings::setDislikedFoodTypesRaw(const std::vector<NSNumber>& raw) {
    std::vector<DislikedFoodType> types;
    for (const auto& n : raw)
        if (auto t = DislikedFoodTypeFromRawValue(n.integerValue())) types.push_back(*t);
    dislikedFoodTypes_ = std::move(types);
}

void Settings::save() {
    const auto path = settingsFilePath();
    if (!path) return;
    auto& files = foundation::NSFileManager::defaultManager();
    // On the first save, the bundled template is copied so that keys not written here start with
    // its values. A missing resource or a failed copy ends the save with nothing written.
    if (!files.fileExistsAtPath(*path)) {
        auto resource = foundation::NSBundle::mainBundle()->pathForResource("Settings", "plist");
        if (!resource) return;
        std::string error;
        if (!files.copyItemAtPath(*resource, *path, &error)) {
            // Standard output carries a verb's JSON answer; the complaint goes to the log.
            foundation::NSLog("Error: %@", error);
            return;
        }
    }
    auto read = foundation::PropertyListSerialization::readFile(*path);
    // When the file cannot be read as a dictionary, nothing is written.
    if (!read.value || !read.value->isDictionary()) return;
    PropertyList file = std::move(*read.value);
    file.setObject(keyEnergyUnit(), raw(energyUnit_));
    file.setObject(keyWeightUnit(), raw(weightUnit_));
    file.setObject(keyAge(), age_);
    file.setObject(keyWeight(), weight_);
    file.setObject(keyWeightGoalKg(), weightGoalKg_);
    file.setObject(keyBodyFatPercentage(), bodyFatPercentage_);
    file.setObject(keyGender(), raw(gender_));
    file.setObject(keyActivity(), raw(activityLevel_));
    file.setObject(keyWeightGoal(), raw(weightGoal_));
    file.setObject(keyGoalCalories(), goalCalories_);
    file.setObject(keyGoalFat(), goalFat_);
    file.setObject(keyGoalProtein(), goalProtein_);
    file.setObject(keyGoalCarbs(), goalCarbs_);
    file.setObject(keyGoalWater(), goalWater_);
    // An unset weigh-in date removes the key, so an older date in the file does not survive.
    if (weightInDate_) file.setObject(keyWeightInDate(), *weightInDate_);
    else file.removeObjectForKey(keyWeightInDate());
    file.setObject(keyWaterUnit(), raw(waterUnit_));
    file.setObject(keyTall(), tall_);
    file.setObject(keyTallUnit(), raw(tallUnit_));
    file.setObject(keyWaterIntakeLevel(), raw(waterIntakeLevel_));
    file.setObject(keySleepType(), raw(sleepType_));
    file.setObject(keyName(), name_);
    PropertyList::Array disliked;
    // The disliked types are written as their raw integers, the form the constructor's numbers
    // read accepts.
    for (const auto& n : dislikedFoodTypesRaw()) disliked.push_back(PropertyList::fromNumber(n));
    file.setObject(keyDislikedFoods(), std::move(disliked));
    // As the host app does, the outcome of the write is not looked at.
    (void)foundation::PropertyListSerialization::writeFile(*path, file, foundation::PropertyListFormat::xml);
}

// Unit choices (energy, weight, water, height) are left as they are. Water goes back to 2000, and
// the disliked list holds none rather than being empty.
void Settings::resetSettings() {
    age_ = 0;
    weight_ = 0;
    weightGoalKg_ = 0;
    bodyFatPercentage_ = 0;
    gender_ = Gender{2};
    activityLevel_ = ActivityLevel::unknown;
    weightGoal_ = WeightGoal::unknown;
    goalCalories_ = 0;
    goalFat_ = 0;
    goalProtein_ = 0;
    goalCarbs_ = 0;
    goalWater_ = 2000;
    weightInDate_.reset();
    tall_ = 0;
    waterIntakeLevel_ = WaterIntakeLevel{0};
    sleepType_ = SleepType{0};
    name_.clear();
    dislikedFoodTypes_ = {DislikedFoodType::none};
}
