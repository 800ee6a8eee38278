/*
 * Resolves a language code to one of the app's languages by trying three rules in turn: an exact
 * code match ignoring ASCII letter case, then a match on the first "-"-separated piece, then
 * English. Both searches run in table order, so the earlier row wins.
 */
#include "widgetdata/AppLanguage.h"

#include <utility>

namespace {

std::string lowercased(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = app_language_checks::lower(c);
    return out;
}

// The first non-empty piece of a lowercased code split at "-"; empty when there is none.
std::string firstPiece(std::string_view code) {
    std::string lower = lowercased(code);
    // Leading dashes are skipped, so "-PT-br" gives "pt".
    size_t start = lower.find_first_not_of('-');
    if (start == std::string::npos) return {};
    size_t end = lower.find('-', start);
    return lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

const std::array<AppLanguage, AppLanguage::count>& AppLanguage::allCases() {
    // Expands to AppLanguage(0) through AppLanguage(count - 1), built once on first call.
    static const std::array<AppLanguage, count> all = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<AppLanguage, count>{AppLanguage(I)...};
    }(std::make_index_sequence<count>());
    return all;
}

AppLanguage AppLanguage::language(std::string_view forCode) {
    const std::string wanted = lowercased(forCode);
    for (AppLanguage language : allCases()) {
        if (lowercased(language.row().code) == wanted) return language;
    }
    // "es-AR" has no exact match, so its piece "es" is used; row "es" comes before "es-MX" and is
    // chosen.
    const std::string piece = firstPiece(forCode);
    if (!piece.empty()) {
        for (AppLanguage language : allCases()) {
            if (firstPiece(language.row().code) == piece) return language;
        }
    }
    return en;
}
