#include "widgetdata/AppLanguage.h"

#include <gtest/gtest.h>

TEST(AppLanguage, CodesAndExerciseFilesInTableOrder) {
    const auto& all = AppLanguage::allCases();
    ASSERT_EQ(all.size(), 16u);
    const char* codes[] = {"zh-Hans", "da", "nl", "en", "fr", "de", "it", "nb",
                           "pl", "pt", "ro", "ru", "es", "es-MX", "sv", "tr"};
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].code(), codes[i]);
    EXPECT_EQ(AppLanguage(AppLanguage::nb).exerciseFileName(), "jusk_exercise_no");
    EXPECT_EQ(AppLanguage(AppLanguage::esMX).exerciseFileName(), "jusk_exercise_mx");
    EXPECT_EQ(AppLanguage(AppLanguage::zhHans).exerciseFileName(), "jusk_exercise_zh");
    EXPECT_EQ(AppLanguage(AppLanguage::ru).exerciseFileName(), "jusk_exercise_ru");
}

TEST(AppLanguage, MatchingExactThenByFirstPieceElseEnglish) {
    struct Case { const char* code; const char* expected; };
    const Case cases[] = {
        {"pt-BR", "pt"},     {"pt", "pt"},          {"zh-Hant-TW", "zh-Hans"}, {"zh", "zh-Hans"},
        {"zh-Hant", "zh-Hans"}, {"nb", "nb"},       {"no", "en"},              {"uk", "en"},
        {"es-419", "es"},    {"es-MX", "es-MX"},    {"ES-mx", "es-MX"},        {"es", "es"},
        {"EN", "en"},        {"ZH-HANS", "zh-Hans"}, {"", "en"},               {"---", "en"},
        {"-de-", "de"},      {"de-AT", "de"},       {"ru_RU", "en"},           {"sv-SE", "sv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppLanguage::language(c.code).code(), c.expected) << "code \"" << c.code << "\"";
    }
}
