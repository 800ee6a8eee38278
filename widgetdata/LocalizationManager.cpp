#include "widgetdata/LocalizationManager.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSStringLocalized.h"
#include "store/SharedPreference.h"
#include "widgetdata/PluralCategory.h"

#include <cmath>
#include <cstdint>

using foundation::NSBundle;
using foundation::NSLocale;

namespace {

std::string lowercased(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

std::string deviceLanguageCode() {
    const std::vector<std::string> preferred = NSLocale::preferredLanguages();
    if (preferred.empty()) return "en";
    auto components = NSLocale::componentsFromLocaleIdentifier(preferred.front());
    auto it = components.find("kCFLocaleLanguageCodeKey");
    if (it == components.end() || it->second.empty()) return "en";
    return lowercased(it->second);
}

LocalizationManager& LocalizationManager::shared() {
    // The environment's: made on first use, it reads the device language of that environment.
    return *foundation::Environment::current().instance<LocalizationManager>(
        [] { return std::make_shared<LocalizationManager>(); });
}

void LocalizationManager::installAppLocalization() {
    foundation::AppLocalization::setStringLookup([](const std::string& key, const std::string& table) {
        return ::localizedString(key, table.empty() ? std::nullopt : std::optional<std::string>(table));
    });
    foundation::AppLocalization::setLocaleLookup(
        [] { return NSLocale::localeWithLocaleIdentifier(shared().currentLanguageCode()); });
}

LocalizationManager::LocalizationManager() : currentSystemLanguageCode_(deviceLanguageCode()) {}

std::string LocalizationManager::effectiveLanguageCode() const {
    SharedPreference* preferences = nullptr;
    {
        std::lock_guard lock(mutex_);
        preferences = sharedPreferences_;
    }
    if (preferences != nullptr) {
        std::optional<std::string> custom = preferences->customLanguageCode();
        if (custom && !custom->empty()) return lowercased(*custom);
    }
    return currentSystemLanguageCode_;
}

void LocalizationManager::assignSharedPreferences(SharedPreference& preferences) {
    {
        std::lock_guard lock(mutex_);
        sharedPreferences_ = &preferences;
    }
    std::optional<std::string> recorded = preferences.systemLanguageCode();
    if (recorded && *recorded == currentSystemLanguageCode_) return;
    preferences.setSystemLanguageCode(currentSystemLanguageCode_);
}

std::string LocalizationManager::currentLanguageCode() const {
    return currentLanguage().code();
}

std::vector<std::string> LocalizationManager::availableLanguageCodes() const {
    std::vector<std::string> codes;
    for (AppLanguage language : AppLanguage::allCases()) codes.push_back(language.code());
    return codes;
}

std::string LocalizationManager::exercisesFileName() const {
    return currentLanguage().exerciseFileName();
}

std::shared_ptr<NSBundle> LocalizationManager::localizationBundleForCurrentLanguage() {
    return localizationBundle(currentLanguage());
}

std::shared_ptr<NSBundle> LocalizationManager::localizationBundle(AppLanguage language) {
    const std::string code = language.code();
    std::lock_guard lock(mutex_);
    if (auto it = cachedBundles_.find(code); it != cachedBundles_.end()) return it->second;
    std::shared_ptr<NSBundle> main = NSBundle::mainBundle();
    std::shared_ptr<NSBundle> bundle;
    if (auto path = main->pathForResource(code, "lproj")) bundle = NSBundle::bundleWithPath(*path);
    if (!bundle) bundle = main;  // kept too, so a missing folder is not looked for again
    cachedBundles_.emplace(code, bundle);
    return bundle;
}

std::string LocalizationManager::localizedString(const std::string& key, const std::optional<std::string>& table) {
    const AppLanguage language = currentLanguage();
    std::string text = localizationBundle(language)->localizedStringForKey(key, std::nullopt, table);
    if (!text.empty() || language == AppLanguage::en) return text;
    return localizationBundle(AppLanguage::en)->localizedStringForKey(key, std::nullopt, table);
}

std::string LocalizationManager::localizedCountString(const std::string& key, double count) {
    const std::string format = localizedString(key);
    // Counts beyond 64 bits (and NaN) have no whole value; they take a representative like fractions.
    const bool whole = std::isfinite(count) && std::fabs(count) < 9.2e18 && count == std::trunc(count);
    if (whole) return foundation::localizedStringWithFormat(format, static_cast<int64_t>(count));
    // Many languages word a fraction in a form of its own ("1 ½ plasterka", not the "plasterki" of
    // 2); wording that has that form gets the fraction itself. A format that prints its number
    // keeps the representative below, which prints as a whole number.
    if (foundation::pluralWordingCovers(format, count)) return foundation::localizedStringWithFormat(format, count);
    const PluralRule rule = currentLanguage().pluralRule();
    int64_t representative = 5;
    switch (pluralCategory(rule, count)) {
        case PluralCategory::one: representative = 1; break;
        case PluralCategory::few: representative = 2; break;
        case PluralCategory::many: representative = 5; break;
    }
    return foundation::localizedStringWithFormat(format, representative);
}

std::string localizedString(const std::string& key, const std::optional<std::string>& table) {
    return LocalizationManager::shared().localizedString(key, table);
}

std::string localizedCountString(const std::string& key, double count) {
    return LocalizationManager::shared().localizedCountString(key, count);
}
