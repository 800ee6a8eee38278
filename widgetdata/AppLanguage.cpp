#include "widgetdata/AppLanguage.h"

#include <vector>

namespace {

struct Row {
    const char* code;
    const char* exerciseFile;
};

constexpr Row kRows[16] = {
    {"zh-Hans", "jusk_exercise_zh"}, {"da", "jusk_exercise_da"}, {"nl", "jusk_exercise_nl"},
    {"en", "jusk_exercise_en"},      {"fr", "jusk_exercise_fr"}, {"de", "jusk_exercise_de"},
    {"it", "jusk_exercise_it"},      {"nb", "jusk_exercise_no"}, {"pl", "jusk_exercise_pl"},
    {"pt", "jusk_exercise_pt"},      {"ro", "jusk_exercise_ro"}, {"ru", "jusk_exercise_ru"},
    {"es", "jusk_exercise_es"},      {"es-MX", "jusk_exercise_mx"}, {"sv", "jusk_exercise_sv"},
    {"tr", "jusk_exercise_tr"},
};

std::string lowercased(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The first non-empty piece of a lowercased code split at "-"; empty when there is none.
std::string firstPiece(std::string_view code) {
    std::string lower = lowercased(code);
    size_t start = lower.find_first_not_of('-');
    if (start == std::string::npos) return {};
    size_t end = lower.find('-', start);
    return lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

const std::array<AppLanguage, 16>& AppLanguage::allCases() {
    static const std::array<AppLanguage, 16> all = {
        zhHans, da, nl, en, fr, de, it, nb, pl, pt, ro, ru, es, esMX, sv, tr,
    };
    return all;
}

std::string AppLanguage::code() const {
    return kRows[value_].code;
}

std::string AppLanguage::exerciseFileName() const {
    return kRows[value_].exerciseFile;
}

AppLanguage AppLanguage::language(std::string_view forCode) {
    const std::string wanted = lowercased(forCode);
    for (AppLanguage language : allCases()) {
        if (lowercased(language.code()) == wanted) return language;
    }
    const std::string piece = firstPiece(forCode);
    if (!piece.empty()) {
        for (AppLanguage language : allCases()) {
            if (firstPiece(language.code()) == piece) return language;
        }
    }
    return en;
}
