// The app language and the texts shown in it. The language is the device's first preferred
// language matched against the app languages; each language's string tables live in
// its "<code>.lproj" folder of the main bundle, opened once and kept (a missing folder is served
// by the main bundle itself). Once the host app's shared preferences are handed over, a language
// chosen there takes precedence. One shared manager per process, held by its environment (a test's
// environment makes its own); it reads the device language once, when it is created. Any thread:
// the bundle cache has its own lock.
#pragma once

#include "platform/foundation/NSBundle.h"
#include "widgetdata/AppLanguage.h"

class SharedPreference;

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class LocalizationManager {
public:
    static LocalizationManager& shared();
    // Makes the app's text lookup and locale, which code below this layer uses, those of the
    // shared manager. Called once at start-up by each extension.
    static void installAppLocalization();

    // A manager with an empty bundle cache and the device language of this moment.
    LocalizationManager();
    LocalizationManager(const LocalizationManager&) = delete;
    LocalizationManager& operator=(const LocalizationManager&) = delete;

    // The language code the user wants (not necessarily one of the app languages): the custom
    // language of the shared preferences once they are assigned and when it is not empty (read
    // afresh on every call), else the device language.
    std::string effectiveLanguageCode() const;
    // From now on the custom language of `preferences` counts; records the device language in
    // them when what they hold differs. The preferences must outlive the manager.
    void assignSharedPreferences(SharedPreference& preferences);
    // The code of the current app language, derived afresh on every call.
    std::string currentLanguageCode() const;
    AppLanguage currentLanguage() const { return AppLanguage::language(effectiveLanguageCode()); }
    std::vector<std::string> availableLanguageCodes() const;
    std::string exercisesFileName() const;
    const std::string& currentSystemLanguageCode() const { return currentSystemLanguageCode_; }

    std::shared_ptr<foundation::NSBundle> localizationBundleForCurrentLanguage();
    // The cached bundle of the language's folder, or the main bundle when there is no folder.
    std::shared_ptr<foundation::NSBundle> localizationBundle(AppLanguage language);

    // The lookups of this manager; the free functions below use the shared one.
    std::string localizedString(const std::string& key, const std::optional<std::string>& table = std::nullopt);
    std::string localizedCountString(const std::string& key, double count);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<foundation::NSBundle>> cachedBundles_;
    SharedPreference* sharedPreferences_ = nullptr;
    std::string currentSystemLanguageCode_;
};

// The language code of the device's first preferred language, lowercased ("pt" for pt-BR);
// "en" when there is none.
std::string deviceLanguageCode();

// The text of a key in the current app language; an empty text in another language than English
// is asked of English; a key the table lacks is the key itself.
std::string localizedString(const std::string& key, const std::optional<std::string>& table = std::nullopt);

// The format of a key filled with a count: a whole count as itself; a fraction as itself when the
// key's plural entry has a form for the category the language gives that fraction, else as the
// representative of its plural category (1, 2 or 5), which only chooses the wording. "Has a form":
// the entry is wording only (it prints no number) and holds the text of that category.
std::string localizedCountString(const std::string& key, double count);
