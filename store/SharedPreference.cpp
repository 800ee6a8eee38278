/*
 * Keeps a set of typed values in the app-group user-defaults suite held by sharedDefaults_. Every
 * getter and setter first checks that a suite is held, then forwards to the lookup or store call
 * for its key constant. The constructor opens the suite; setSharedDefaults can later replace or
 * clear it, and since nothing is cached here, each call after that uses the new suite. Optional
 * texts and the saved date pass through setOptionalObject, so handing in nothing deletes the key.
 */
#include "store/SharedPreference.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/NSBundle.h"

using foundation::PropertyList;

// instance<SharedPreference> calls the factory only when the current environment holds none, so
// every later call answers the same object, and the reference stays valid for as long as that
// environment keeps it.
SharedPreference& SharedPreference::shared() {
    // Created once, on first use, and kept by the process's environment (a test's makes its own).
    return *foundation::Environment::current().instance<SharedPreference>(
        [] { return std::make_shared<SharedPreference>(); });
}

SharedPreference::SharedPreference() {
    // An identifier that is absent or empty leaves sharedDefaults_ null, which sends every
    // accessor below down its no-suite branch.
    auto group = foundation::NSBundle::mainBundle()->infoString("AppGroupIdentifier");
    if (group && !group->empty()) sharedDefaults_ = std::make_shared<foundation::NSUserDefaults>(*group);
}

void SharedPreference::synchronize() const {
    if (sharedDefaults_) sharedDefaults_->synchronize();
}

void SharedPreference::setOptionalObject(const std::optional<PropertyList>& value, const char* key) {
    // Without a suite both the store and the removal are skipped, so a later getter on this object
    // still takes its no-suite branch.
    if (!sharedDefaults_) return;
    // A present value replaces whatever the key held; an absent one removes the key, so the
    // matching getter then finds nothing stored instead of a stale value.
    if (value) sharedDefaults_->setObject(*value, key);
    else sharedDefaults_->removeObjectForKey(key);
}

bool SharedPreference::isWaterWidgetEnabled() const {
    // The no-suite answer false cannot be told apart from a stored false; the same holds for the
    // zero answers of the number getters below.
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsWaterWidgetEnabled) : false;
}

void SharedPreference::setIsWaterWidgetEnabled(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsWaterWidgetEnabled);
}

bool SharedPreference::isFastingWidgetEnabled() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsFastingWidgetEnabled) : false;
}

void SharedPreference::setIsFastingWidgetEnabled(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsFastingWidgetEnabled);
}

std::optional<foundation::PropertyList> SharedPreference::savedInfoDate() const {
    // Read with objectForKey rather than a date lookup, whereas setSavedInfoDate only ever writes
    // an NSDate; a value written under this key by other code comes back as it is.
    return sharedDefaults_ ? sharedDefaults_->objectForKey(kSavedInfoDate) : std::nullopt;
}

void SharedPreference::setSavedInfoDate(const std::optional<foundation::NSDate>& value) {
    // The date is wrapped in a property list before storing; nothing goes to setOptionalObject as
    // an empty optional and so removes the key.
    setOptionalObject(value ? std::optional<PropertyList>(*value) : std::nullopt, kSavedInfoDate);
}

int64_t SharedPreference::energyUnit() const {
    return sharedDefaults_ ? sharedDefaults_->integerForKey(kEnergyUnit) : 0;
}

void SharedPreference::setEnergyUnit(int64_t value) {
    if (sharedDefaults_) sharedDefaults_->setInteger(value, kEnergyUnit);
}

float SharedPreference::waterPercent() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kWaterPercent) : 0.0f;
}

void SharedPreference::setWaterPercent(float value) {
    // Stored with setFloat, so a value read back through waterPercent has single-precision range
    // and rounding.
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kWaterPercent);
}

bool SharedPreference::breakdownByMeals() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kBreakdownByMeals) : false;
}

void SharedPreference::setBreakdownByMeals(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kBreakdownByMeals);
}

bool SharedPreference::isCalculatorFinished() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsCalculatorFinished) : false;
}

void SharedPreference::setIsCalculatorFinished(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsCalculatorFinished);
}

bool SharedPreference::isNetCarbsMode() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsNetCarbsMode) : false;
}

void SharedPreference::setIsNetCarbsMode(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsNetCarbsMode);
}

bool SharedPreference::isActivitiesToGoalsIsOff() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsActivitiesToGoalsIsOff) : false;
}

void SharedPreference::setIsActivitiesToGoalsIsOff(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsActivitiesToGoalsIsOff);
}

int64_t SharedPreference::lastWaterServing() const {
    return sharedDefaults_ ? sharedDefaults_->integerForKey(kLastWaterServing) : 0;
}

void SharedPreference::setLastWaterServing(int64_t value) {
    if (sharedDefaults_) sharedDefaults_->setInteger(value, kLastWaterServing);
}

bool SharedPreference::isCarbsPriority() const {
    return sharedDefaults_ ? sharedDefaults_->boolForKey(kIsCarbsPriority) : false;
}

void SharedPreference::setIsCarbsPriority(bool value) {
    if (sharedDefaults_) sharedDefaults_->setBool(value, kIsCarbsPriority);
}

std::optional<std::string> SharedPreference::systemLanguageCode() const {
    // Both language codes come back as the suite's own stringForKey answer; having no suite also
    // gives nothing, the same as a removed key.
    return sharedDefaults_ ? sharedDefaults_->stringForKey(kSystemLanguageCode) : std::nullopt;
}

void SharedPreference::setSystemLanguageCode(const std::optional<std::string>& value) {
    setOptionalObject(value ? std::optional<PropertyList>(*value) : std::nullopt, kSystemLanguageCode);
}

std::optional<std::string> SharedPreference::customLanguageCode() const {
    return sharedDefaults_ ? sharedDefaults_->stringForKey(kCustomLanguageCode) : std::nullopt;
}

void SharedPreference::setCustomLanguageCode(const std::optional<std::string>& value) {
    setOptionalObject(value ? std::optional<PropertyList>(*value) : std::nullopt, kCustomLanguageCode);
}

float SharedPreference::caloriesGoal() const {
    // The four goal getters and the four matching "Left" getters each read their own key; nothing
    // here derives a left value from its goal, so callers must write both.
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kCaloriesGoal) : 0.0f;
}

void SharedPreference::setCaloriesGoal(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kCaloriesGoal);
}

float SharedPreference::carbsGoal() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kCarbsGoal) : 0.0f;
}

void SharedPreference::setCarbsGoal(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kCarbsGoal);
}

float SharedPreference::proteinGoal() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kProteinGoal) : 0.0f;
}

void SharedPreference::setProteinGoal(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kProteinGoal);
}

float SharedPreference::fatGoal() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kFatGoal) : 0.0f;
}

void SharedPreference::setFatGoal(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kFatGoal);
}

float SharedPreference::caloriesLeft() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kCaloriesLeft) : 0.0f;
}

void SharedPreference::setCaloriesLeft(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kCaloriesLeft);
}

float SharedPreference::carbsLeft() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kCarbsLeft) : 0.0f;
}

void SharedPreference::setCarbsLeft(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kCarbsLeft);
}

float SharedPreference::proteinLeft() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kProteinLeft) : 0.0f;
}

void SharedPreference::setProteinLeft(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kProteinLeft);
}

float SharedPreference::fatLeft() const {
    return sharedDefaults_ ? sharedDefaults_->floatForKey(kFatLeft) : 0.0f;
}

void SharedPreference::setFatLeft(float value) {
    if (sharedDefaults_) sharedDefaults_->setFloat(value, kFatLeft);
}

foundation::PropertyList::Dictionary SharedPreference::widgetTypes() const {
    // Two cases give the empty dictionary: no suite, or dictionaryForKey finding nothing under the
    // key.
    if (!sharedDefaults_) return {};
    return sharedDefaults_->dictionaryForKey(kWidgetTypes).value_or(PropertyList::Dictionary{});
}

void SharedPreference::setWidgetTypes(const foundation::PropertyList::Dictionary& value) {
    // Unlike the optional setters, an empty dictionary is still written with setObject, so the key
    // stays present and holds an empty dictionary.
    if (sharedDefaults_) sharedDefaults_->setObject(PropertyList(value), kWidgetTypes);
}
