#include "store/FavoriteFood.h"

#include "store/JuskServingPresentable.h"

#include <string_view>

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Blanks and tabs as the platform's white-space set has them (no line breaks): space, tab, and the
// no-break and other Unicode space separators most often met in food texts.
size_t whiteSpaceAt(std::string_view s, size_t i) {
    if (s[i] == ' ' || s[i] == '\t') return 1;
    static constexpr std::string_view wide[] = {"\u00A0", "\u2007", "\u202F", "\u2009", "\u200A", "\u3000"};
    for (auto w : wide)
        if (s.substr(i, w.size()) == w) return w.size();
    return 0;
}

std::string trimmed(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        const size_t n = whiteSpaceAt(s, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = s.size();
    while (end > begin) {
        // Step back one character and test it.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (whiteSpaceAt(s, start) != end - start) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

}  // namespace

std::optional<std::string> FavoriteFood::descriptionServing() const {
    const auto description = foodDescription();
    if (!description) return std::nullopt;
    std::string_view first(*description);
    first = first.substr(0, first.find('-'));
    size_t offset = 0;
    for (int dropped = 0; dropped < 3; ++dropped) {
        // Too short to hold the three-letter lead word: nothing remains.
        if (offset >= first.size()) return std::string();
        offset += sequenceLength(static_cast<unsigned char>(first[offset]));
    }
    if (offset > first.size()) return std::string();
    return trimmed(first.substr(offset));
}

std::vector<std::shared_ptr<JuskServingPresentable>> FavoriteFood::sortedServings() const {
    if (sortedServingsCache_.empty()) sortedServingsCache_ = JuskServingPresentable::createServingsFromJSON(textForKey("servingsJSON"));
    return sortedServingsCache_;
}
