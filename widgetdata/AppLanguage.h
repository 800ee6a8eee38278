// The sixteen languages the app is written in, in their fixed order (the order settles ties when
// a device language is matched, and is the order the app lists them). Each has a code, which is
// also the name of its string-table folder ("<code>.lproj"), and the name of its exercise data
// file. A plain value; any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

class AppLanguage {
public:
    enum Value : int { zhHans, da, nl, en, fr, de, it, nb, pl, pt, ro, ru, es, esMX, sv, tr };

    constexpr AppLanguage(Value value) : value_(value) {}

    static const std::array<AppLanguage, 16>& allCases();

    Value value() const { return value_; }
    std::string code() const;
    std::string exerciseFileName() const;

    // The language a code names: the same code in any letter case, else the first language
    // whose code has the same part before "-", else English. Never fails.
    static AppLanguage language(std::string_view forCode);

    bool operator==(const AppLanguage&) const = default;

private:
    Value value_;
};
