#include "platform/foundation/GraphemeClusters.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace foundation {

std::string_view prefixOfGraphemeClusters(std::string_view text, size_t count) {
    // Even the shortest cluster takes one byte: a text of no more bytes is whole.
    if (text.size() <= count) return text;
    if (count == 0) return text.substr(0, 0);
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the UTF-8 in place; a cluster is rarely longer than a few dozen bytes,
    // so it never needs more than a short stretch past the cut.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    if (U_FAILURE(status)) return text.substr(0, 0);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> clusters(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_FAILURE(status)) return text.substr(0, 0);
    ubrk_setUText(clusters.get(), utext.get(), &status);
    if (U_FAILURE(status)) return text.substr(0, 0);
    int32_t end = 0;
    for (size_t n = 0; n < count; ++n) {
        int32_t next = ubrk_next(clusters.get());
        if (next == UBRK_DONE) return text;
        end = next;
    }
    // Offsets of a UTF-8 text are byte offsets.
    return text.substr(0, static_cast<size_t>(end));
}

}  // namespace foundation
