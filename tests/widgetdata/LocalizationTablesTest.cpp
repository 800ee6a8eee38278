// Checks the shipped string tables against the list of keys the widgets and the configuration
// intents look up: every key has a text in every app language, every format takes the same
// arguments as the English one, and every plural entry offers the categories its language needs.

#include "widgetdata/LocalizationManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSStringLocalized.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsDict.h"
#include "platform/foundation/StringsTable.h"
#include "tests/support/ScopedEnvironment.h"
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every app language the app can choose.
const std::vector<std::string> kLanguages = [] {
  // All app languages, in AppLanguage::allCases order. Used as test parameters and by the
  // catalogue test.
  std::vector<std::string> codes;
  for (AppLanguage language : AppLanguage::allCases()) codes.push_back(language.code());
  return codes;
}();

// The tables are read from the source tree's resources, not from a built bundle.
std::string resourcesDir() { return std::string(JUSK_SOURCE_DIR) + "/resources"; }

using foundation::PluralFormat;
using foundation::PropertyList;
using foundation::PropertyListSerialization;
using foundation::StringsTable;

// ---- Format placeholders ----

// One conversion of a printf-style format: the argument's position (from 1) and its kind, written
// as the canonical conversion for that argument type ("d", "ld", "lld", "g", "@", "s"), or a
// plural variable "%#@name@".
struct Conversion {
  // 1-based argument position. kind is empty for a plural variable, and variable is empty for
  // every other conversion.
  int position;
  std::string kind;
  std::string variable;
};

// Collapses conversions that read the same argument type into one kind. Integer conversions keep
// their length: "%lu" and "%lx" both give "ld". "q" counts as "ll", and h/hh are dropped to plain
// "d". All floating conversions give "g". An unknown character gives "?" plus the character, which
// the caller rejects.
std::string canonical(const std::string& length, char conv) {
  switch (conv) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c':
      return (length == "q" ? "ll" : length == "hh" || length == "h" ? "" : length) + "d";
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
      return "g";
    case '@': return "@";
    case 's': return "s";
    default: return std::string("?") + conv;
  }
}

// The conversions of a format; nullopt when the format has a malformed or unknown conversion.
std::optional<std::vector<Conversion>> conversions(const std::string& f) {
  // next numbers the unnumbered conversions; an explicit position does not advance it.
  std::vector<Conversion> out;
  int next = 1;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    ++i;
    // "%%" is a literal percent, so both characters are skipped.
    if (i < f.size() && f[i] == '%') continue;
    int position = 0;
    size_t digits = i;
    while (digits < f.size() && std::isdigit(static_cast<unsigned char>(f[digits]))) ++digits;
    // Digits count as a position only when a '$' follows; otherwise they are left for the width
    // parsing below.
    if (digits > i && digits < f.size() && f[digits] == '$') {
      position = std::stoi(f.substr(i, digits - i));
      i = digits + 1;
    }
    // A plural variable "%#@name@". Its kind is resolved later, from the variable's value type, in
    // signature.
    if (f.compare(i, 2, "#@") == 0) {
      size_t end = f.find('@', i + 2);
      // An unterminated variable name makes the whole format malformed.
      if (end == std::string::npos) return std::nullopt;
      out.push_back({position ? position : next++, "", f.substr(i + 2, end - i - 2)});
      i = end;
      continue;
    }
    while (i < f.size() && std::string("-+ #0'").find(f[i]) != std::string::npos) ++i;
    while (i < f.size() && (std::isdigit(static_cast<unsigned char>(f[i])) || f[i] == '*')) ++i;
    if (i < f.size() && f[i] == '.') {
      ++i;
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    }
    std::string length;
    // Longer prefixes are listed first, so "%lld" matches "ll", not "l".
    for (const char* l : {"hh", "ll", "h", "l", "q", "L", "z", "t", "j"}) {
      if (f.compare(i, std::strlen(l), l) == 0) {
        length = l;
        break;
      }
    }
    i += length.size();
    // A format that ends before the conversion character, such as "%", is malformed.
    if (i >= f.size()) return std::nullopt;
    std::string kind = canonical(length, f[i]);
    // An unknown conversion such as "%k" makes the format malformed.
    if (kind[0] == '?') return std::nullopt;
    out.push_back({position ? position : next++, kind, ""});
  }
  return out;
}

// The argument kinds in position order, blank-separated ("-" for none); a plural variable counts as
// one argument of its value type. Errors come back as a text starting with "!".
std::string signature(const std::vector<Conversion>& convs,
                      const std::map<std::string, PluralFormat::Variable>& variables = {}) {
  // The map orders arguments by position; a position seen twice must have the same kind both
  // times.
  std::map<int, std::string> byPosition;
  for (const auto& c : convs) {
    std::string kind = c.kind;
    if (!c.variable.empty()) {
      auto v = variables.find(c.variable);
      if (v == variables.end()) return "!unknown variable " + c.variable;
      // The value type is reparsed as a one-conversion format: "lld" becomes "%lld", then kind
      // "lld".
      auto vt = conversions("%" + v->second.valueType);
      if (!vt || vt->size() != 1) return "!bad value type " + v->second.valueType;
      kind = vt->front().kind;
    }
    auto [it, fresh] = byPosition.emplace(c.position, kind);
    if (!fresh && it->second != kind) return "!argument used with two types";
  }
  std::string out;
  int expected = 1;
  for (const auto& [pos, kind] : byPosition) {
    // Positions must run 1..n with no gap; "%2$d" alone reports argument 1 skipped.
    if (pos != expected++) return "!argument " + std::to_string(expected - 1) + " skipped";
    out += (out.empty() ? "" : " ") + kind;
  }
  return out.empty() ? "-" : out;
}

// ---- The tables of one language ----

struct RequiredKey {
  std::string table, key, signature;
};

// Reads tab-separated lines of table, key and expected signature. Blank lines and lines starting
// with '#' are skipped. A line without two tabs fails the test but reading continues. An
// unreadable file yields an empty list.
std::vector<RequiredKey> requiredKeys() {
  std::vector<RequiredKey> out;
  std::ifstream in(std::string(JUSK_SOURCE_DIR) + "/tests/widgetdata/fixtures/required-keys.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) {
      ADD_FAILURE() << "malformed key line: " << line;
      continue;
    }
    out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return out;
}

// hasStrings is true only when the .strings file exists. unreadablePlurals collects entries that
// failed to parse, or "(the file)" when the whole stringsdict could not be read.
struct Table {
  StringsTable strings;
  std::map<std::string, PluralFormat> plurals;
  bool hasStrings = false;
  std::vector<std::string> unreadablePlurals;
};

struct LanguageTables {
  std::map<std::string, Table> tables;

  // Every one of the three tables gets an entry even when its files are absent, so tables.at finds
  // it.
  explicit LanguageTables(const std::string& lang) {
    for (const char* name : {"Localizable", "Measurement", "StringPlurals"}) {
      Table t;
      std::filesystem::path base = resourcesDir() + "/" + lang + ".lproj/" + name;
      if (std::filesystem::exists(base.string() + ".strings")) {
        t.hasStrings = true;
        t.strings = StringsTable::fromStringsFile(base.string() + ".strings");
      }
      if (std::filesystem::exists(base.string() + ".stringsdict")) {
        auto read = PropertyListSerialization::readFile(base.string() + ".stringsdict");
        if (!read || !read.value->isDictionary()) {
          t.unreadablePlurals.push_back("(the file)");
        } else {
          for (const auto& [key, entry] : read.value->asDictionary()) {
            if (auto f = PluralFormat::fromStringsDictEntry(entry, lang)) t.plurals.emplace(key, *f);
            else t.unreadablePlurals.push_back(key);
          }
        }
      }
      tables[name] = t;
    }
  }

  // The signature of a key's format, or a text starting with "!" saying what is wrong with it.
  std::string formatSignature(const std::string& table, const std::string& key) const {
    // at throws for a table name other than the three read here, which gtest reports as a failure.
    const Table& t = tables.at(table);
    // A plural entry wins over a plain text of the same key, as on the platform.
    if (auto p = t.plurals.find(key); p != t.plurals.end()) {
      const PluralFormat& e = p->second;
      if (e.formatKey().empty()) return "!empty format";
      auto convs = conversions(e.formatKey());
      if (!convs) return "!malformed format " + e.formatKey();
      for (const auto& [name, var] : e.variables()) {
        auto own = conversions("%" + var.valueType);
        // Each variable needs an "other" form and non-empty variants. Any number a variant prints
        // must use the variable's own value type: with value type "d", a variant "%g cups" is
        // rejected.
        if (var.forms.count("other") == 0) return "!variable " + name + " has no 'other'";
        for (const auto& [category, text] : var.forms) {
          if (text.empty()) return "!empty variant " + category;
          auto vc = conversions(text);
          if (!vc) return "!malformed variant " + category;
          for (const auto& c : *vc) {
            // The value type must itself parse to exactly one conversion.
            if (!own || own->size() != 1 || c.kind != own->front().kind)
              return "!variant " + category + " formats its number as " + c.kind;
          }
        }
      }
      return signature(*convs, e.variables());
    }
    // A plain text is reported separately as missing, empty or malformed.
    const std::string* text = t.strings.textForKey(key);
    if (!text) return "!missing";
    if (text->empty()) return "!empty";
    auto convs = conversions(*text);
    if (!convs) return "!malformed format " + *text;
    return signature(*convs);
  }
};

std::set<std::string> icuCategories(const std::string& lang) {
  std::string id = lang;
  // ICU locale ids use '_', so "zh-Hans" becomes "zh_Hans".
  std::replace(id.begin(), id.end(), '-', '_');
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.c_str()), status));
  std::set<std::string> out;
  // A failed lookup gives an empty set, which the caller's "other" assertion catches.
  if (U_FAILURE(status)) return out;
  std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
  while (const char* k = keywords->next(nullptr, status)) out.insert(k);
  return out;
}

// ---- The checker itself ----

TEST(LocalizationTablesTest, ConversionsOfAFormatInArgumentOrder) {
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"no arguments", "-"},
      {"100%% done", "-"},
      {"%d ml", "d"},
      {"%lld%@", "lld @"},
      {"%.1f %@", "g @"},
      {"%2$@ of %1$d", "d @"},
      {"%1$@ and %1$@", "@"},
      {"%1$@ and %1$d", "!argument used with two types"},
      {"%2$d", "!argument 1 skipped"},
      {"%#@hours@", "!unknown variable hours"},
  };
  for (const auto& c : cases) {
    auto convs = conversions(c.format);
    ASSERT_TRUE(convs.has_value()) << c.format;
    // Signatures are taken without plural variables here, so "%#@hours@" reports an unknown
    // variable.
    EXPECT_EQ(signature(*convs), c.expected) << c.format;
  }
  EXPECT_FALSE(conversions("%").has_value());
  EXPECT_FALSE(conversions("%k").has_value());
  // With variable n of value type lld, "%#@n@ %@" reads one lld and then one object.
  EXPECT_EQ(signature(*conversions("%#@n@ %@"), {{"n", {"lld", {}}}}), "lld @");
}

class LanguageTablesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguageTablesTest, EveryTableIsThere) {
  LanguageTables tables(GetParam());
  for (const auto& [name, t] : tables.tables)
    EXPECT_TRUE(t.unreadablePlurals.empty()) << name << ".stringsdict: " << t.unreadablePlurals.front();
  // Localizable and Measurement must exist as .strings; StringPlurals is optional.
  EXPECT_TRUE(tables.tables["Localizable"].hasStrings);
  EXPECT_TRUE(tables.tables["Measurement"].hasStrings);
}

TEST_P(LanguageTablesTest, EveryRequiredKeyHasATextWithTheEnglishPlaceholders) {
  const std::string lang = GetParam();
  LanguageTables tables(lang);
  LanguageTables english("en");
  auto keys = requiredKeys();
  ASSERT_FALSE(keys.empty());
  for (const auto& k : keys) {
    // Checked against both the listed signature and English, so drift on either side is caught.
    std::string own = tables.formatSignature(k.table, k.key);
    EXPECT_EQ(own, k.signature) << lang << " " << k.table << " \"" << k.key << "\"";
    EXPECT_EQ(own, english.formatSignature(k.table, k.key)) << lang << " " << k.table << " \"" << k.key << "\"";
  }
}

TEST_P(LanguageTablesTest, PluralEntriesOfferExactlyTheLanguagesCategories) {
  const std::string lang = GetParam();
  const std::set<std::string> needed = icuCategories(lang);
  // Every ICU rule set has "other"; its absence means the locale lookup failed.
  ASSERT_TRUE(needed.count("other")) << lang;
  LanguageTables tables(lang);
  for (const auto& [name, t] : tables.tables) {
    for (const auto& [key, entry] : t.plurals) {
      for (const auto& [var, v] : entry.variables()) {
        std::set<std::string> offered;
        for (const auto& [category, text] : v.forms) offered.insert(category);
        offered.erase("zero");  // an extra text for 0 is allowed in any language
        // Exact equality: a missing category fails, and so does any extra one other than "zero",
        // such as "few" in English.
        EXPECT_EQ(offered, needed) << lang << " " << name << " \"" << key << "\"";
      }
    }
  }
}

TEST_P(LanguageTablesTest, NoKeyThatEnglishLacks) {
  // A key that English does not know is almost always a misspelt one, which would leave the real
  // key without a text in this language.
  const std::string lang = GetParam();
  LanguageTables tables(lang);
  LanguageTables english("en");
  for (const auto& [name, t] : tables.tables) {
    const Table& en = english.tables.at(name);
    for (const auto& [key, text] : t.strings.entries())
      EXPECT_TRUE(en.strings.textForKey(key) || en.plurals.count(key)) << lang << " " << name << " \"" << key << "\"";
    for (const auto& [key, entry] : t.plurals)
      EXPECT_TRUE(en.strings.textForKey(key) || en.plurals.count(key)) << lang << " " << name << " \"" << key << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, LanguageTablesTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           // Test names cannot contain '-', so "es-MX" runs as es_MX.
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

TEST(LocalizationTablesTest, EveryCatalogueUnitIsARequiredCountFormat) {
  auto read = PropertyListSerialization::readFile(resourcesDir() + "/CustomServings.plist");
  ASSERT_TRUE(read && read.value->isDictionary()) << read.error;
  std::set<std::string> required;
  for (const auto& k : requiredKeys())
    if (k.table == "Localizable" && k.signature == "d") required.insert(k.key);
  int units = 0, pieces = 0;
  for (const auto& [key, value] : read.value->asDictionary()) {
    ++units;
    EXPECT_TRUE(required.count(key)) << key << " is not a count format of the default table";
    ASSERT_TRUE(value.isInteger() || value.isReal()) << key;
    // Each value must lie in 0 ≤ v < 1000.
    EXPECT_GE(value.asReal(), 0) << key;
    EXPECT_LT(value.asReal(), 1000) << key;
    // Zero values are counted as pieces.
    if (value.asReal() == 0) ++pieces;
  }
  // At least 8 units, at least one piece, and not all of them pieces.
  EXPECT_GE(units, 8);
  EXPECT_GE(pieces, 1);
  EXPECT_LT(pieces, units);
}

// The words the shipped tables give through the app's own lookup, for counts whose plural
// category differs by language.
TEST(LocalizationTablesTest, CountWordsThroughTheLookup) {
  testsupport::ScopedEnvironment environment;
  using foundation::NSLocale;
  struct Case {
    const char* language;
    const char* table;  // "" for the default table
    const char* key;
    double count;
    const char* text;
  };
  const Case cases[] = {
      {"ru", "", "serving.slice", 3, "ломтика"},
      {"ru", "", "serving.slice", 5, "ломтиков"},
      {"ru", "", "serving.slice", 21, "ломтик"},
      {"ru", "", "serving.slice", 2.5, "ломтика"},
      {"pl", "", "serving.slice", 2.5, "plasterka"},  // a fraction takes the form of fractions
      {"pl", "", "serving.clove", 1.5, "ząbka"},
      {"ru", "", "serving.tablespoon", 2.5, "столовой ложки"},
      {"ru", "", "serving.tablespoon", 3, "столовые ложки"},
      {"pl", "", "serving.slice", 12, "plasterków"},
      {"en", "", "serving.slice", 1, "slice"},
      {"en", "", "serving.slice", 3, "slices"},
      {"en", "", "serving.slice", 1.5, "slices"},
      {"en", "", "serving.slice", 0.5, "slices"},  // a decimal is "other" in English ("0.5 slices")
      {"ro", "", "serving.slice", 20, "de felii"},
      {"de", "", "serving.glass", 2, "Gläser"},
      {"zh-Hans", "", "serving.slice", 3, "片"},
      {"ru", "", "cupsConsumed", 1, "выпит"},  // agrees with "1 стакан"
      {"ru", "", "cupsConsumed", 21, "выпит"},
      {"ru", "", "cupsConsumed", 3, "выпито"},
      {"ru", "", "cupsConsumed", 1.5, "выпито"},
      {"en", "Measurement", "unit.ml %d", 250, "milliliters"},
      {"en", "Measurement", "unit.ml.short %d", 250, "ml"},
      {"ru", "Measurement", "unit.ml %d", 250, "мл"},
      {"ru", "Measurement", "unit.oz %d", 250, "унций"},
      {"en", "Measurement", "unit.cup %d", 1, "cup"},
      {"en", "Measurement", "unit.oz %g", 1.5, "ounces"},
      {"ru", "Measurement", "unit.cup %g", 2.5, "стакана"},
      {"en", "StringPlurals", "hours count", 16, "16 hours"},
      {"ru", "StringPlurals", "hours count", 21, "21 час"},
      {"ru", "StringPlurals", "hours count", 16, "16 часов"},
      {"de", "StringPlurals", "short hours count", 16, "16 Std."},
  };
  for (const Case& c : cases) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{c.language});
    LocalizationManager manager;
    std::string text;
    // An empty table name selects localizedCountString on the default table.
    if (*c.table == 0) {
      text = manager.localizedCountString(c.key, c.count);
    } else {
      std::string format = manager.localizedString(c.key, std::string(c.table));
      auto locale = NSLocale::localeWithLocaleIdentifier(c.language);
      // 250 gives an int64 for "%d". 2.5 truncates to 2, which differs, so it is passed as a
      // double for "%g".
      bool whole = c.count == static_cast<double>(static_cast<int64_t>(c.count));
      // The argument type must match what the format's conversion reads.
      text = whole ? foundation::stringWithFormat(format, locale, static_cast<int64_t>(c.count))
                   : foundation::stringWithFormat(format, locale, c.count);
    }
    EXPECT_EQ(text, c.text) << c.language << " " << c.key << " " << c.count;
  }
}

// The catalogue finds a unit by its name for one; two units with the same name in a language
// would leave one of them nameless there.
TEST(LocalizationTablesTest, CatalogueUnitsHaveDistinctNamesInEveryLanguage) {
  testsupport::ScopedEnvironment environment;
  using foundation::NSLocale;
  auto read = PropertyListSerialization::readFile(resourcesDir() + "/CustomServings.plist");
  ASSERT_TRUE(read && read.value->isDictionary());
  for (const auto& lang : kLanguages) {
    NSLocale::setPreferredLanguages(std::vector<std::string>{lang});
    LocalizationManager manager;
    std::map<std::string, std::string> seen;
    for (const auto& [key, grams] : read.value->asDictionary()) {
      // Each unit's name for a count of 1, formatted with the language's locale.
      std::string name = foundation::stringWithFormat(manager.localizedString(key),
                                                      NSLocale::localeWithLocaleIdentifier(lang), 1);
      // An empty name, or the key itself, means the lookup found no text.
      EXPECT_FALSE(name.empty() || name == key) << lang << " " << key;
      // seen maps each name to its first key; a second key with the same name fails, naming both
      // keys.
      auto [it, fresh] = seen.emplace(name, key);
      EXPECT_TRUE(fresh) << lang << ": " << key << " and " << it->second << " are both \"" << name << "\"";
    }
  }
}

}  // namespace
