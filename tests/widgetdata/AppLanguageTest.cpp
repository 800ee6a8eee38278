/*
 * Checks the language list that AppLanguage builds from the kAppLanguages table. It checks that
 * allCases mirrors the table row by row, that the first shipped languages keep their relative
 * order, and that some exercise file names differ from the code. It also checks how any code is
 * matched to a language: an exact match first, then by its first piece, else English.
 */
#include "widgetdata/AppLanguage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

TEST(AppLanguage, AllCasesAreTheTableInItsOrder) {
    const auto& all = AppLanguage::allCases();
    ASSERT_EQ(all.size(), std::size(kAppLanguages));
    for (size_t i = 0; i < all.size(); ++i) {
        // A case's index is its row in the table, so case i and row i can be compared pairwise.
        EXPECT_EQ(all[i].index(), i);
        EXPECT_EQ(all[i].code(), kAppLanguages[i].code);
        EXPECT_EQ(all[i].exerciseFileName(), kAppLanguages[i].exerciseFile);
        // Every code names its own row, whatever its letter case.
        EXPECT_EQ(AppLanguage::language(all[i].code()), all[i]);
    }
    EXPECT_EQ(AppLanguage::en.code(), "en");
}

// The languages the app first shipped keep their order, which settles ties in matching; a new
// language may come anywhere between them.
TEST(AppLanguage, TheFirstLanguagesKeepTheirOrder) {
    const std::vector<std::string> first = {"zh-Hans", "da", "nl", "en", "fr", "de", "it", "nb",
                                            "pl",      "pt", "ro", "ru", "es", "es-MX", "sv", "tr"};
    // A subsequence check: at moves on only when the next expected code is met, so other languages
    // may sit between them. It reaches the end only if all sixteen codes appear in this order.
    auto at = first.begin();
    for (AppLanguage language : AppLanguage::allCases()) {
        if (at != first.end() && language.code() == *at) ++at;
    }
    // On failure, at names the first expected code that was not found in order.
    EXPECT_TRUE(at == first.end()) << "out of order or missing: " << *at;
}

// Most files are named by the code; these are not.
TEST(AppLanguage, ExerciseFilesNamedOtherwiseThanTheCode) {
    struct Case { const char* code; const char* file; };
    const Case cases[] = {
        {"nb", "jusk_exercise_no"}, {"es-MX", "jusk_exercise_mx"}, {"zh-Hans", "jusk_exercise_zh"},
        {"ru", "jusk_exercise_ru"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppLanguage::language(c.code).exerciseFileName(), c.file) << c.code;
}

// zh-Hant-TW has no exact row, so its first piece zh leads to zh-Hans. no and uk match nothing and
// fall back to en. ru_RU also falls back to en, since an underscore does not split pieces. -de-
// still gives de, and letter case is ignored, as EN and ES-mx show.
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
