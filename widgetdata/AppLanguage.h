// The languages the app is written in, in their fixed order (the order settles ties when a device
// language is matched, and is the order the app lists them). Each has a code, which is also the
// name of its string-table folder ("<code>.lproj"), the name of its exercise data file, and the
// rule by which a counted fraction picks its wording. A plain value; any thread.
//
// `kAppLanguages` is the one list of them: everything that counts, lists or picks a language
// derives from it. Adding a language is a row there and its "<code>.lproj" folder of string tables.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "widgetdata/PluralCategory.h"

struct AppLanguageRow {
    std::string_view code;
    std::string_view exerciseFile;
    // How a counted fraction ("1.5 cups") picks its wording when the table has no fraction form.
    PluralRule plurals = PluralRule::simple;
};

inline constexpr AppLanguageRow kAppLanguages[] = {
    {"zh-Hans", "jusk_exercise_zh"},
    {"da", "jusk_exercise_da"},
    {"nl", "jusk_exercise_nl"},
    {"en", "jusk_exercise_en"},
    {"fr", "jusk_exercise_fr"},
    {"de", "jusk_exercise_de"},
    {"it", "jusk_exercise_it"},
    {"nb", "jusk_exercise_no"},
    {"pl", "jusk_exercise_pl", PluralRule::polish},
    {"pt", "jusk_exercise_pt"},
    {"ro", "jusk_exercise_ro"},
    {"ru", "jusk_exercise_ru", PluralRule::russian},
    {"es", "jusk_exercise_es"},
    {"es-MX", "jusk_exercise_mx"},
    {"sv", "jusk_exercise_sv"},
    {"tr", "jusk_exercise_tr"},
};

class AppLanguage {
public:
    static constexpr size_t count = std::size(kAppLanguages);

    // Every language, in table order.
    static const std::array<AppLanguage, count>& allCases();

    // The fallback of matching and of lookups.
    static const AppLanguage en;

    const AppLanguageRow& row() const { return kAppLanguages[index_]; }
    size_t index() const { return index_; }
    std::string code() const { return std::string(row().code); }
    std::string exerciseFileName() const { return std::string(row().exerciseFile); }
    PluralRule pluralRule() const { return row().plurals; }

    // The language a code names: the same code in any letter case, else the first language
    // whose code has the same part before "-", else English. Never fails.
    static AppLanguage language(std::string_view forCode);

    // The language of exactly this code; the build fails when the table has none.
    static consteval AppLanguage withCode(std::string_view code) {
        for (size_t i = 0; i < count; ++i) {
            if (kAppLanguages[i].code == code) return AppLanguage(i);
        }
        throw "no app language has this code";
    }

    bool operator==(const AppLanguage&) const = default;

private:
    constexpr explicit AppLanguage(size_t index) : index_(index) {}

    size_t index_;
};

inline constexpr AppLanguage AppLanguage::en = AppLanguage::withCode("en");

namespace app_language_checks {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Every row has a code and a file, and no two codes differ in letter case only (matching ignores it).
constexpr bool rowsAreDistinctAndComplete() {
    for (size_t i = 0; i < std::size(kAppLanguages); ++i) {
        if (kAppLanguages[i].code.empty() || kAppLanguages[i].exerciseFile.empty()) return false;
        for (size_t j = 0; j < i; ++j) {
            if (sameIgnoringCase(kAppLanguages[i].code, kAppLanguages[j].code)) return false;
        }
    }
    return true;
}

static_assert(rowsAreDistinctAndComplete(), "every app language needs a code and an exercise file, each code once");

}  // namespace app_language_checks
