// The pieces of a printf-style format as the platform's string formatting reads them: plain text,
// "%%", conversions (position "N$", flags, width, precision, length, conversion character) and the
// plural slots ("%#@name@", "%N$#@name@") that texts from ".stringsdict" tables carry. One reader
// and one formatter serve `stringWithFormat` and its localized forms, so a format means the same
// wherever it is filled. Plain values and functions; any thread.
#pragma once

#include "platform/foundation/NSString.h"
#include "platform/foundation/StringsDict.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

struct FormatSpecifier {
    enum class Kind {
        text,        // plain text, printed as it is
        percent,     // "%%"
        conversion,  // one argument, converted
        pluralSlot,  // one argument, choosing a plural variant that is itself a format
        verbatim,    // something after '%' that is no conversion: printed as written
    };
    Kind kind = Kind::text;
    std::string_view source;           // the piece as written
    std::optional<size_t> position;    // zero-based argument index from "N$"
    bool positionNamesNothing = false; // "%0$…": there is no argument 0
    std::string flags;                 // of "-+ #0"; the grouping flag "'" is read and dropped
    int width = -1;
    int precision = -1;
    std::string length;                // "l", "ll", "h", "q", "z", …
    char conversion = 0;
    std::string_view variable;         // for pluralSlot: the variable's name
};

class FormatTokenizer {
public:
    explicit FormatTokenizer(std::string_view format) : f_(format) {}
    // The next piece; false at the end of the format.
    bool next(FormatSpecifier& piece);

private:
    std::string_view f_;
    size_t i_ = 0;
};

// The format filled with the arguments, real numbers written with `decimalSeparator`. An argument
// that a conversion names but that was not given prints nothing. A plural slot takes its argument,
// chooses the variant for that number by the plural rules that an encoded format carries
// (StringsDict.h), and fills the variant in its place: the variant's conversions without a
// position start at the slot's own argument and go on through the arguments after it, so
// "%#@nights@" whose variant for 1 is "%ld out of %d night", with the arguments 1 and 2, gives
// "1 out of 2 night"; conversions with a position take the argument they name. A slot inside a
// variant is filled the same way, with the argument it names or the next one of the variant's. A
// slot whose variable the format does not carry takes its argument and prints nothing.
std::string formatWithArguments(std::string_view format, const std::vector<FormatArg>& args,
                                std::string_view decimalSeparator);

}  // namespace foundation
