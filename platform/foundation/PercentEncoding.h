// Percent-encoding of texts that go into URLs, as the platform's string class does it with an
// allowed character set: every byte of the text outside the set becomes "%" and two upper-case
// hex digits, so a UTF-8 character is encoded byte by byte ("é" gives "%C3%A9").
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The characters that mean the same anywhere in a URL: ASCII letters and digits, "-", ".", "_"
// and "~". A text encoded against them is one path segment whatever it holds: no "/", "?" or
// "#" survives to split it.
extern const std::string_view URLUnreservedCharacterSet;

std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, std::string_view allowed);

}  // namespace foundation
