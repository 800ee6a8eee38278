// A test run once in each of the sixteen app languages. The language is set as the host app's
// custom language, the only way to reach es-MX, and the device prefers the same language, so
// counts are formatted in its locale too. The clock stands at kNow in UTC.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "store/SharedPreference.h"
#include "widgetdata/AppLanguage.h"
#include "widgetdata/LocalizationManager.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace in_app_language {

inline const foundation::NSDate kNow = *foundation::NSDate::fromISO8601("2026-12-14T12:00:00Z");

inline std::vector<std::string> appLanguageCodes() {
    std::vector<std::string> codes;
    for (AppLanguage language : AppLanguage::allCases()) codes.push_back(language.code());
    return codes;
}

// "es-MX" is no test name.
inline std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

class InAppLanguage : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        container_ = std::filesystem::temp_directory_path() / ("in-app-language-" + std::to_string(getpid()));
        std::filesystem::create_directories(container_);
        foundation::NSFileManager::defaultManager().setContainerOverride(container_);
        foundation::NSLocale::setPreferredLanguages(std::vector<std::string>{GetParam()});
        foundation::NSTimeZone::setDefaultTimeZone("UTC");
        foundation::Clock::setNow(kNow);
        SharedPreference::shared().setCustomLanguageCode(GetParam());
        LocalizationManager::shared().assignSharedPreferences(SharedPreference::shared());
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), GetParam());
    }
    void TearDown() override {
        SharedPreference::shared().setCustomLanguageCode(std::nullopt);
        std::filesystem::remove_all(container_);
    }
    testsupport::ScopedEnvironment environment_;
    std::filesystem::path container_;
};

}  // namespace in_app_language
