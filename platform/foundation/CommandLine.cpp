/*
 * Splits program arguments into positional texts and named options. Each must be UTF-8, and each
 * option must be known and given only once. readCommandLine stops at the first problem and puts it
 * in `error`; option looks a name up afterwards.
 */
#include "platform/foundation/CommandLine.h"

#include "platform/foundation/TextEncoding.h"

namespace foundation {

std::optional<std::string> CommandLine::option(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::optional<CommandLine> readCommandLine(const std::vector<std::string>& arguments,
                                           const std::set<std::string>& optionNames, std::string& error) {
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" or any text not starting with '-' is positional.
        if (argument.size() < 2 || argument[0] != '-') {
            if (!isValidUTF8(argument)) {
                error = "argument " + std::to_string(i + 1) + " is not UTF-8 text: \"" + argument + "\"";
                return std::nullopt;
            }
            line.positional.push_back(argument);
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only the "--name=value" form splits, at the first '='. For example, "--limit=5" gives
        // "--limit" and "5", while "-x=1" stays whole and is looked up as a name.
        if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (!isValidUTF8(name) || !optionNames.count(name)) {
            error = "unknown option \"" + name + "\"";
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = name + ": missing value";
                return std::nullopt;
            }
            // The next argument becomes the value even when it starts with '-', and the loop skips
            // it.
            value = arguments[++i];
        }
        if (!isValidUTF8(*value)) {
            error = name + ": not UTF-8 text: \"" + *value + "\"";
            return std::nullopt;
        }
        if (!line.options.emplace(name, std::move(*value)).second) {
            error = name + ": given twice";
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace foundation
