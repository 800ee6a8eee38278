#include "tools/host-app/Seeder.h"

#include "store/DatastoreUtility.h"
#include "store/SharedPreference.h"
#include "widgetdata/Settings.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

#include <type_traits>

namespace hostapp {

using foundation::PropertyList;

namespace {

// The settings file keys that `Settings` owns, each with the setter that takes a value of the kind
// the file stores; a value of another kind is left to the raw write that follows.
bool applySetting(Settings& settings, const std::string& key, const PropertyList& v) {
    // An integer above 2^63-1 fits no integer setter: it goes to the file as it is.
    const std::optional<int64_t> signedInteger = v.isInteger() ? v.integerValue() : std::nullopt;
    const bool integer = signedInteger.has_value();
    const bool number = v.isInteger() || v.isReal();
    const int64_t i = signedInteger.value_or(0);
    if (key == "energyUnits" && integer) settings.setEnergyUnit(static_cast<EnergyUnit>(i));
    else if (key == "weightUnits" && integer) settings.setWeightUnit(static_cast<WeightUnit>(i));
    else if (key == "age" && integer) settings.setAge(i);
    else if (key == "weight" && number) settings.setWeight(v.asReal());
    else if (key == "goalKg" && number) settings.setWeightGoalKg(v.asReal());
    else if (key == "bodyFatPercentage" && number) settings.setBodyFatPercentage(v.asReal());
    else if (key == "gender" && integer) settings.setGender(static_cast<Gender>(i));
    else if (key == "activity" && integer) settings.setActivityLevel(static_cast<ActivityLevel>(i));
    else if (key == "goal" && integer) settings.setWeightGoal(static_cast<WeightGoal>(i));
    else if (key == "goalCalories" && number) settings.setGoalCalories(v.asReal());
    else if (key == "goalFat" && number) settings.setGoalFat(v.asReal());
    else if (key == "goalProtein" && number) settings.setGoalProtein(v.asReal());
    else if (key == "goalNetCarbs" && number) settings.setGoalCarbs(v.asReal());
    else if (key == "goalWater" && number) settings.setGoalWater(v.asReal());
    else if (key == "weightInDate" && v.isDate()) settings.setWeightInDate(v.asDate());
    else if (key == "waterUnits" && integer) settings.setWaterUnit(static_cast<WaterUnit>(i));
    else if (key == "tall" && integer) settings.setTall(i);
    else if (key == "tallUnits" && integer) settings.setTallUnit(static_cast<TallUnit>(i));
    else if (key == "waterIntakeLevel" && integer) settings.setWaterIntakeLevel(static_cast<WaterIntakeLevel>(i));
    else if (key == "sleepType" && integer) settings.setSleepType(static_cast<SleepType>(i));
    else if (key == "name" && v.isString()) settings.setName(v.asString());
    else if (key == "dislikedFoods" && v.isArray()) {
        std::vector<foundation::NSNumber> raw;
        for (const auto& e : v.asArray()) {
            if (!e.isNumber()) return false;
            raw.push_back(e.numberValue());
        }
        settings.setDislikedFoodTypesRaw(raw);
    } else {
        return false;
    }
    return true;
}

// The defaults keys that `SharedPreference` owns, with the setter for the kind it stores.
bool applyDefault(SharedPreference& preferences, const std::string& key, const PropertyList& v) {
    using P = SharedPreference;
    const std::pair<const char*, void (P::*)(bool)> flags[] = {
        {P::kIsWaterWidgetEnabled, &P::setIsWaterWidgetEnabled},
        {P::kIsFastingWidgetEnabled, &P::setIsFastingWidgetEnabled},
        {P::kBreakdownByMeals, &P::setBreakdownByMeals},
        {P::kIsCalculatorFinished, &P::setIsCalculatorFinished},
        {P::kIsNetCarbsMode, &P::setIsNetCarbsMode},
        {P::kIsActivitiesToGoalsIsOff, &P::setIsActivitiesToGoalsIsOff},
        {P::kIsCarbsPriority, &P::setIsCarbsPriority},
    };
    const std::pair<const char*, void (P::*)(float)> reals[] = {
        {P::kWaterPercent, &P::setWaterPercent}, {P::kCaloriesGoal, &P::setCaloriesGoal},
        {P::kCarbsGoal, &P::setCarbsGoal},       {P::kProteinGoal, &P::setProteinGoal},
        {P::kFatGoal, &P::setFatGoal},           {P::kCaloriesLeft, &P::setCaloriesLeft},
        {P::kCarbsLeft, &P::setCarbsLeft},       {P::kProteinLeft, &P::setProteinLeft},
        {P::kFatLeft, &P::setFatLeft},
    };
    for (const auto& [name, setter] : flags) {
        if (key == name && v.isBoolean()) {
            (preferences.*setter)(v.asBool());
            return true;
        }
    }
    for (const auto& [name, setter] : reals) {
        if (key == name && v.isReal()) {
            (preferences.*setter)(static_cast<float>(v.asReal()));
            return true;
        }
    }
    // Plain values rather than an optional: g++ 12 misreads a copied empty optional here as
    // read uninitialised (-Wmaybe-uninitialized) in optimised builds.
    bool isSignedInteger = false;
    int64_t signedInteger = 0;
    if (v.isInteger()) {
        if (const auto i = v.integerValue()) {
            isSignedInteger = true;
            signedInteger = *i;
        }
    }
    if (key == P::kEnergyUnit && isSignedInteger) preferences.setEnergyUnit(signedInteger);
    else if (key == P::kLastWaterServing && isSignedInteger) preferences.setLastWaterServing(signedInteger);
    else if (key == P::kSavedInfoDate && v.isDate()) preferences.setSavedInfoDate(v.asDate());
    else if (key == P::kSystemLanguageCode && v.isString()) preferences.setSystemLanguageCode(v.asString());
    else if (key == P::kCustomLanguageCode && v.isString()) preferences.setCustomLanguageCode(v.asString());
    else if (key == P::kWidgetTypes && v.isDictionary()) preferences.setWidgetTypes(v.asDictionary());
    else return false;
    return true;
}

}  // namespace

SeedResult writeSettings(const SeedDescription& description) {
    SeedResult result;
    if (description.settings.empty()) return result;
    const auto path = Settings::settingsFilePath();
    if (!path) return {false, "no container directory for the app group", 0};
    Settings settings;
    for (const auto& [key, value] : description.settings) applySetting(settings, key, value);
    settings.save();
    // Then every key exactly as described: an integer stays an integer, and keys or kinds that the
    // settings object does not own (a text where a number belongs) are written as given.
    auto read = foundation::PropertyListSerialization::readFile(*path);
    PropertyList file = read && read.value->isDictionary() ? *read.value : PropertyList(PropertyList::Dictionary{});
    for (const auto& [key, value] : description.settings) file.setObject(key, value);
    std::string error;
    if (!foundation::PropertyListSerialization::writeFile(*path, file, foundation::PropertyListFormat::xml, &error))
        return {false, "Settings.plist: " + error, 0};
    return result;
}

SeedResult writeDefaults(const SeedDescription& description) {
    SeedResult result;
    if (description.defaults.empty()) return result;
    SharedPreference preferences;
    const auto defaults = preferences.sharedDefaults();
    if (!defaults || !defaults->plistPath()) return {false, "no container directory for the app group", 0};
    for (const auto& [key, value] : description.defaults) {
        if (!applyDefault(preferences, key, value)) defaults->setObject(value, key);
    }
    preferences.synchronize();
    return result;
}

SeedResult writeStore(const SeedDescription& description) {
    SeedResult result;
    auto utility = DatastoreUtility::shared();
    std::vector<coredata::NSManagedObjectPtr> objects;
    objects.reserve(description.records.size());
    for (const auto& record : description.records) {
        auto object = utility->insertNewObjectWithEntityName(record.entityName, [&](const coredata::NSManagedObjectPtr& o) {
            for (const auto& [name, value] : record.attributes) {
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, foundation::NSNumber>) o->setNumber(name, v);
                        else if constexpr (std::is_same_v<V, std::string>) o->setString(name, v);
                        else if constexpr (std::is_same_v<V, foundation::NSDate>) o->setDate(name, v);
                        else o->setData(name, v);
                    },
                    value);
            }
        });
        if (!object) return {false, "store." + record.entityName + ": the store cannot take records of this entity", 0};
        objects.push_back(std::move(object));
    }
    for (size_t i = 0; i < description.records.size(); ++i) {
        for (const auto& [name, targets] : description.records[i].relationships) {
            const auto* relationship = objects[i]->entity().relationshipNamed(name);
            for (size_t t : targets) {
                if (relationship->toMany) objects[i]->addObject(name, objects[t]);
                else objects[i]->setObject(name, objects[t]);
            }
        }
    }
    utility->saveContext();
    auto container = utility->persistentContainer();
    if (!container || container->viewContext()->hasChanges())
        return {false, "the store could not be saved (see the log line above)", 0};
    result.records = objects.size();
    return result;
}

}  // namespace hostapp
