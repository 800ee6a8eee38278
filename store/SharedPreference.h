// The host app's shared preferences: flags, units, goals and language codes kept in the
// user-defaults suite of the app group named by the bundle's "AppGroupIdentifier". Each getter reads
// the suite at the moment of the call, so a value the host app has just written is seen (the suite
// parses its file again only when the file has changed). Without an app group every getter answers
// its empty value and setters do nothing. The shared instance lives in the current environment (a
// program's, for the life of the process; a test's makes its own); getters may be called from any
// thread.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class SharedPreference {
public:
    static constexpr const char* kIsWaterWidgetEnabled = "kJuskWaterWidget";
    static constexpr const char* kIsFastingWidgetEnabled = "kJuskFastingWidget";
    static constexpr const char* kSavedInfoDate = "kJuskDay";
    static constexpr const char* kEnergyUnit = "kJuskEnergyUnits";
    static constexpr const char* kWaterPercent = "kJuskWaterPercent";
    static constexpr const char* kBreakdownByMeals = "kJuskBreakdownByMeals";
    static constexpr const char* kIsCalculatorFinished = "calculatorfinish";
    static constexpr const char* kIsNetCarbsMode = "kCountNetCarbsMode";
    static constexpr const char* kIsActivitiesToGoalsIsOff = "activity_goals_is_off";
    static constexpr const char* kLastWaterServing = "last_water_serving";
    static constexpr const char* kIsCarbsPriority = "is_carbs_priority";
    static constexpr const char* kSystemLanguageCode = "user_language_code";
    static constexpr const char* kCustomLanguageCode = "custom_language_code";
    static constexpr const char* kCaloriesGoal = "kCaloriesGoal";
    static constexpr const char* kCarbsGoal = "kCarbsGoal";
    static constexpr const char* kProteinGoal = "kProteinGoal";
    static constexpr const char* kFatGoal = "kFatGoal";
    static constexpr const char* kCaloriesLeft = "kCaloriesLeft";
    static constexpr const char* kCarbsLeft = "kCarbsLeft";
    static constexpr const char* kProteinLeft = "kProteinLeft";
    static constexpr const char* kFatLeft = "kFatLeft";
    static constexpr const char* kWidgetTypes = "widget_types";

    static SharedPreference& shared();
    // Opens the suite named by the main bundle's "AppGroupIdentifier", when it has one.
    SharedPreference();

    const std::shared_ptr<foundation::NSUserDefaults>& sharedDefaults() const { return sharedDefaults_; }
    void setSharedDefaults(std::shared_ptr<foundation::NSUserDefaults> defaults) { sharedDefaults_ = std::move(defaults); }
    void synchronize() const;

    // `savedInfoDate` answers whatever object is stored under its key, unchecked; setting nothing
    // removes the key (as do the text setters).
    bool isWaterWidgetEnabled() const;
    void setIsWaterWidgetEnabled(bool value);
    bool isFastingWidgetEnabled() const;
    void setIsFastingWidgetEnabled(bool value);
    std::optional<foundation::PropertyList> savedInfoDate() const;
    void setSavedInfoDate(const std::optional<foundation::NSDate>& value);
    int64_t energyUnit() const;
    void setEnergyUnit(int64_t value);
    float waterPercent() const;
    void setWaterPercent(float value);
    bool breakdownByMeals() const;
    void setBreakdownByMeals(bool value);
    bool isCalculatorFinished() const;
    void setIsCalculatorFinished(bool value);
    bool isNetCarbsMode() const;
    void setIsNetCarbsMode(bool value);
    bool isActivitiesToGoalsIsOff() const;
    void setIsActivitiesToGoalsIsOff(bool value);
    int64_t lastWaterServing() const;
    void setLastWaterServing(int64_t value);
    bool isCarbsPriority() const;
    void setIsCarbsPriority(bool value);
    std::optional<std::string> systemLanguageCode() const;
    void setSystemLanguageCode(const std::optional<std::string>& value);
    std::optional<std::string> customLanguageCode() const;
    void setCustomLanguageCode(const std::optional<std::string>& value);
    float caloriesGoal() const;
    void setCaloriesGoal(float value);
    float carbsGoal() const;
    void setCarbsGoal(float value);
    float proteinGoal() const;
    void setProteinGoal(float value);
    float fatGoal() const;
    void setFatGoal(float value);
    float caloriesLeft() const;
    void setCaloriesLeft(float value);
    float carbsLeft() const;
    void setCarbsLeft(float value);
    float proteinLeft() const;
    void setProteinLeft(float value);
    float fatLeft() const;
    void setFatLeft(float value);
    foundation::PropertyList::Dictionary widgetTypes() const;
    void setWidgetTypes(const foundation::PropertyList::Dictionary& value);

private:
    void setOptionalObject(const std::optional<foundation::PropertyList>& value, const char* key);
    std::shared_ptr<foundation::NSUserDefaults> sharedDefaults_;
};
