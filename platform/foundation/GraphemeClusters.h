// User-perceived characters (extended grapheme clusters, as Unicode segments them) of UTF-8 text.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace foundation {

// The longest start of `text` that holds at most `count` grapheme clusters: cut between two
// clusters, never inside a UTF-8 sequence or between a character and the marks that go with it.
// Only the part up to the cut is looked at, so the cost follows `count`, not the text's length.
std::string_view prefixOfGraphemeClusters(std::string_view text, size_t count);

}  // namespace foundation
