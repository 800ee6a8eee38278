// The command lines of this system's programs, read by one set of rules, so that the extensions,
// the host-app stand-in and the tools refuse the same mistakes the same way:
//   - every argument is text: one that is not valid UTF-8 is refused;
//   - an option is "--name value" or "--name=value", and only the names the program takes;
//     anything else that starts with "-" (but "-" alone) is an unknown option;
//   - an option given twice is refused, whatever its values;
//   - the other arguments are positional, kept in order, wherever they stand.
// The message of a refusal names the option and echoes what was given; it may hold any bytes, so
// it is written with printableText (TextEncoding.h). Plain functions; any thread.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace foundation {

struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // by name, "--kind"

    // The value of an option, when given.
    std::optional<std::string> option(const std::string& name) const;
};

// Reads `arguments` (without the program's name) against the option names the program takes.
// Nothing, with a one-line message in `error`, when the command line breaks a rule above.
std::optional<CommandLine> readCommandLine(const std::vector<std::string>& arguments,
                                           const std::set<std::string>& optionNames, std::string& error);

}  // namespace foundation
