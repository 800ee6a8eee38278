// The user's profile, units and daily goals: the object form of "Settings.plist" in the app
// group's container. A new object starts from fixed defaults and overlays every key of the file
// that holds a value of the right kind; the file is read once, when the object is made. Widget
// requests make a fresh object each time; `sharedSettings` is read once for the process. `save`
// and `resetSettings` belong to the host app. One thread per object.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Posted (with no object) on the default centre when the settings file cannot be read.
inline constexpr const char* JuskEmptySettingsInitializedNotification = "JuskEmptySettingsInitializedNotification";

// Integer codes as the file stores them. A raw value without a case is kept as it is (an unknown
// energy unit counts as kcal, an unknown water unit as ml, where they are converted).
enum class EnergyUnit : int64_t { kcal = 0, cal = 1, kJ = 2 };
enum class WeightUnit : int64_t { kg = 0, lb = 1, st = 2 };
enum class WaterUnit : int64_t { ml = 0, flOz = 1, cup = 2 };
enum class TallUnit : int64_t {};
enum class Gender : int64_t {};
enum class ActivityLevel : int64_t { unknown = 0 };
enum class WeightGoal : int64_t { unknown = 0 };
enum class WaterIntakeLevel : int64_t {};
enum class SleepType : int64_t {};
enum class DislikedFoodType : int64_t { none = 0, meat = 1, fish = 2, chicken = 3, dairy = 4, egg = 5 };

// What one kilocalorie is in `unit`: 4.184 kilojoules; in any other unit (cal counts kilocalories,
// and an unknown raw value counts as kcal) the same number.
constexpr double energyFactor(EnergyUnit unit) { return unit == EnergyUnit::kJ ? 4.184 : 1.0; }

// The case of a raw value, or nothing outside 0 to 5.
std::optional<DislikedFoodType> DislikedFoodTypeFromRawValue(int64_t rawValue);
// Every unit, ascending; settable, built on first use.
std::vector<EnergyUnit>& EnergyUnitAllCases();
std::vector<WeightUnit>& WeightUnitAllCases();

class Settings {
public:
    static constexpr double lbsInStoneCount = 14.0;

    // Read once, on first use, and kept for the process.
    static Settings& sharedSettings();
    // The defaults, overlaid with the settings file when there is one.
    Settings();

    // Writes every value into the settings file (copying the bundle's default file there first
    // when it is missing); other keys of the file are kept.
    void save();
    // Profile and goals back to zero (water 2000 ml); units stay. Nothing is written until `save`.
    void resetSettings();

    // Where the settings file lives, or nothing without an app group or container.
    static std::optional<std::filesystem::path> settingsFilePath();

    // The file keys.
    std::string keyEnergyUnit() const { return "energyUnits"; }
    std::string keyWeightUnit() const { return "weightUnits"; }
    std::string keyAge() const { return "age"; }
    std::string keyWeight() const { return "weight"; }
    std::string keyWeightGoalKg() const { return "goalKg"; }
    std::string keyBodyFatPercentage() const { return "bodyFatPercentage"; }
    std::string keyGender() const { return "gender"; }
    std::string keyActivity() const { return "activity"; }
    std::string keyWeightGoal() const { return "goal"; }
    std::string keyGoalCalories() const { return "goalCalories"; }
    std::string keyGoalFat() const { return "goalFat"; }
    std::string keyGoalProtein() const { return "goalProtein"; }
    std::string keyGoalCarbs() const { return "goalNetCarbs"; }
    std::string keyGoalWater() const { return "goalWater"; }
    std::string keyWeightInDate() const { return "weightInDate"; }
    std::string keyWaterUnit() const { return "waterUnits"; }
    std::string keyTall() const { return "tall"; }
    std::string keyTallUnit() const { return "tallUnits"; }
    std::string keyWaterIntakeLevel() const { return "waterIntakeLevel"; }
    std::string keySleepType() const { return "sleepType"; }
    std::string keyName() const { return "name"; }
    std::string keyDislikedFoods() const { return "dislikedFoods"; }

    EnergyUnit energyUnit() const { return energyUnit_; }
    void setEnergyUnit(EnergyUnit v) { energyUnit_ = v; }
    WeightUnit weightUnit() const { return weightUnit_; }
    void setWeightUnit(WeightUnit v) { weightUnit_ = v; }
    int64_t age() const { return age_; }
    void setAge(int64_t v) { age_ = v; }
    double weight() const { return weight_; }
    void setWeight(double v) { weight_ = v; }
    double weightGoalKg() const { return weightGoalKg_; }
    void setWeightGoalKg(double v) { weightGoalKg_ = v; }
    double bodyFatPercentage() const { return bodyFatPercentage_; }
    void setBodyFatPercentage(double v) { bodyFatPercentage_ = v; }
    Gender gender() const { return gender_; }
    void setGender(Gender v) { gender_ = v; }
    ActivityLevel activityLevel() const { return activityLevel_; }
    void setActivityLevel(ActivityLevel v) { activityLevel_ = v; }
    WeightGoal weightGoal() const { return weightGoal_; }
    void setWeightGoal(WeightGoal v) { weightGoal_ = v; }
    double goalCalories() const { return goalCalories_; }
    void setGoalCalories(double v) { goalCalories_ = v; }
    double goalFat() const { return goalFat_; }
    void setGoalFat(double v) { goalFat_ = v; }
    double goalProtein() const { return goalProtein_; }
    void setGoalProtein(double v) { goalProtein_ = v; }
    double goalCarbs() const { return goalCarbs_; }
    void setGoalCarbs(double v) { goalCarbs_ = v; }
    double goalWater() const { return goalWater_; }
    void setGoalWater(double v) { goalWater_ = v; }
    const std::optional<foundation::NSDate>& weightInDate() const { return weightInDate_; }
    void setWeightInDate(std::optional<foundation::NSDate> v) { weightInDate_ = v; }
    WaterUnit waterUnit() const { return waterUnit_; }
    void setWaterUnit(WaterUnit v) { waterUnit_ = v; }
    int64_t tall() const { return tall_; }
    void setTall(int64_t v) { tall_ = v; }
    TallUnit tallUnit() const { return tallUnit_; }
    void setTallUnit(TallUnit v) { tallUnit_ = v; }
    WaterIntakeLevel waterIntakeLevel() const { return waterIntakeLevel_; }
    void setWaterIntakeLevel(WaterIntakeLevel v) { waterIntakeLevel_ = v; }
    SleepType sleepType() const { return sleepType_; }
    void setSleepType(SleepType v) { sleepType_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string v) { name_ = std::move(v); }
    const std::vector<DislikedFoodType>& dislikedFoodTypes() const { return dislikedFoodTypes_; }
    void setDislikedFoodTypes(std::vector<DislikedFoodType> v) { dislikedFoodTypes_ = std::move(v); }

    // The disliked foods as integer numbers; the setter keeps, in order, the numbers 0 to 5.
    std::vector<foundation::NSNumber> dislikedFoodTypesRaw() const;
    void setDislikedFoodTypesRaw(const std::vector<foundation::NSNumber>& raw);

private:
    EnergyUnit energyUnit_ = EnergyUnit::kcal;
    WeightUnit weightUnit_ = WeightUnit::lb;
    int64_t age_ = 0;
    double weight_ = 0;
    double weightGoalKg_ = 0;
    double bodyFatPercentage_ = 0;
    Gender gender_ = Gender{2};
    ActivityLevel activityLevel_ = ActivityLevel::unknown;
    WeightGoal weightGoal_ = WeightGoal::unknown;
    double goalCalories_ = 2475;
    double goalFat_ = 212;
    double goalProtein_ = 111;
    double goalCarbs_ = 31;
    double goalWater_ = 2000;
    std::optional<foundation::NSDate> weightInDate_;
    WaterUnit waterUnit_ = WaterUnit::ml;
    int64_t tall_ = 0;
    TallUnit tallUnit_ = TallUnit{0};
    WaterIntakeLevel waterIntakeLevel_ = WaterIntakeLevel{0};
    SleepType sleepType_ = SleepType{0};
    std::string name_;
    std::vector<DislikedFoodType> dislikedFoodTypes_{DislikedFoodType::none};
};
