// Checks the shipped string tables against the list of keys the widgets and the configuration
// intents look up: every key has a text in every app language, every format takes the same
// arguments as the English one, and every plural entry offers the categories its language needs.

#include <gtest/gtest.h>

#include <plist/plist.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kLanguages = {"zh-Hans", "da", "nl", "en", "fr", "de", "it", "nb",
                                             "pl",      "pt", "ro", "ru", "es", "es-MX", "sv", "tr"};

std::string resourcesDir() { return std::string(JUSK_SOURCE_DIR) + "/resources"; }

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- A small reader of the platform's text table format (UTF-8 files only) ----

struct StringsParse {
  std::map<std::string, std::string> entries;
  std::vector<std::string> duplicates;
  std::string error;  // empty when the whole file was read
};

void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

StringsParse parseStrings(const std::string& text) {
  StringsParse r;
  size_t i = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  auto skip = [&] {
    for (;;) {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      if (text.compare(i, 2, "/*") == 0) {
        size_t e = text.find("*/", i + 2);
        i = e == std::string::npos ? text.size() : e + 2;
      } else if (text.compare(i, 2, "//") == 0) {
        size_t e = text.find('\n', i);
        i = e == std::string::npos ? text.size() : e + 1;
      } else {
        return;
      }
    }
  };
  auto quoted = [&](std::string& out) -> bool {
    if (i >= text.size() || text[i] != '"') return false;
    ++i;
    while (i < text.size() && text[i] != '"') {
      char c = text[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= text.size()) return false;
      char e = text[i++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'U':
        case 'u': {
          if (i + 4 > text.size()) return false;
          appendUtf8(out, std::stoul(text.substr(i, 4), nullptr, 16));
          i += 4;
          break;
        }
        default: out += e; break;
      }
    }
    if (i >= text.size()) return false;
    ++i;
    return true;
  };
  for (;;) {
    skip();
    if (i >= text.size()) return r;
    std::string key, value;
    if (!quoted(key)) return r.error = "bad key at byte " + std::to_string(i), r;
    skip();
    if (i >= text.size() || text[i] != '=') return r.error = "missing '=' after \"" + key + "\"", r;
    ++i;
    skip();
    if (!quoted(value)) return r.error = "bad value of \"" + key + "\"", r;
    skip();
    if (i >= text.size() || text[i] != ';') return r.error = "missing ';' after \"" + key + "\"", r;
    ++i;
    if (!r.entries.emplace(key, value).second) r.duplicates.push_back(key);
  }
}

// ---- Plural entries (property lists) ----

struct PluralVariable {
  std::string valueType;
  std::map<std::string, std::string> variants;  // CLDR category -> text
};

struct PluralEntry {
  std::string formatKey;
  std::map<std::string, PluralVariable> variables;
};

std::string stringValue(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
  char* s = nullptr;
  plist_get_string_val(node, &s);
  std::string out = s ? s : "";
  free(s);
  return out;
}

template <typename F>
void forEachItem(plist_t dict, F f) {
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(dict, &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, it, &key, &value);
    if (!key) break;
    f(std::string(key), value);
    free(key);
  }
  free(it);
}

// nullopt when the file is missing or is not a dictionary of dictionaries.
std::optional<std::map<std::string, PluralEntry>> readStringsdict(const std::string& path) {
  auto data = readFile(path);
  if (!data) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &root);
  if (!root || plist_get_node_type(root) != PLIST_DICT) {
    if (root) plist_free(root);
    return std::nullopt;
  }
  std::map<std::string, PluralEntry> out;
  bool ok = true;
  forEachItem(root, [&](const std::string& key, plist_t entry) {
    if (plist_get_node_type(entry) != PLIST_DICT) {
      ok = false;
      return;
    }
    PluralEntry e;
    forEachItem(entry, [&](const std::string& name, plist_t value) {
      if (name == "NSStringLocalizedFormatKey") {
        e.formatKey = stringValue(value);
      } else if (plist_get_node_type(value) == PLIST_DICT) {
        PluralVariable v;
        forEachItem(value, [&](const std::string& field, plist_t text) {
          if (field == "NSStringFormatValueTypeKey") v.valueType = stringValue(text);
          else if (field != "NSStringFormatSpecTypeKey") v.variants[field] = stringValue(text);
        });
        e.variables[name] = v;
      }
    });
    out[key] = e;
  });
  plist_free(root);
  if (!ok) return std::nullopt;
  return out;
}

// ---- Format placeholders ----

// One conversion of a printf-style format: the argument's position (from 1) and its kind, written
// as the canonical conversion for that argument type ("d", "ld", "lld", "g", "@", "s"), or a
// plural variable "%#@name@".
struct Conversion {
  int position;
  std::string kind;
  std::string variable;
};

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
  std::vector<Conversion> out;
  int next = 1;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    ++i;
    if (i < f.size() && f[i] == '%') continue;
    int position = 0;
    size_t digits = i;
    while (digits < f.size() && std::isdigit(static_cast<unsigned char>(f[digits]))) ++digits;
    if (digits > i && digits < f.size() && f[digits] == '$') {
      position = std::stoi(f.substr(i, digits - i));
      i = digits + 1;
    }
    if (f.compare(i, 2, "#@") == 0) {
      size_t end = f.find('@', i + 2);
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
    for (const char* l : {"hh", "ll", "h", "l", "q", "L", "z", "t", "j"}) {
      if (f.compare(i, std::strlen(l), l) == 0) {
        length = l;
        break;
      }
    }
    i += length.size();
    if (i >= f.size()) return std::nullopt;
    std::string kind = canonical(length, f[i]);
    if (kind[0] == '?') return std::nullopt;
    out.push_back({position ? position : next++, kind, ""});
  }
  return out;
}

// The argument kinds in position order, blank-separated ("-" for none); a plural variable counts as
// one argument of its value type. Errors come back as a text starting with "!".
std::string signature(const std::vector<Conversion>& convs,
                      const std::map<std::string, PluralVariable>& variables = {}) {
  std::map<int, std::string> byPosition;
  for (const auto& c : convs) {
    std::string kind = c.kind;
    if (!c.variable.empty()) {
      auto v = variables.find(c.variable);
      if (v == variables.end()) return "!unknown variable " + c.variable;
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
    if (pos != expected++) return "!argument " + std::to_string(expected - 1) + " skipped";
    out += (out.empty() ? "" : " ") + kind;
  }
  return out.empty() ? "-" : out;
}

// ---- The tables of one language ----

struct RequiredKey {
  std::string table, key, signature;
};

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

struct Table {
  StringsParse strings;
  std::map<std::string, PluralEntry> plurals;
  bool hasStrings = false;
  bool pluralsReadable = true;
};

struct LanguageTables {
  std::map<std::string, Table> tables;

  explicit LanguageTables(const std::string& lang) {
    for (const char* name : {"Localizable", "Measurement", "StringPlurals"}) {
      Table t;
      std::string base = resourcesDir() + "/" + lang + ".lproj/" + name;
      if (auto text = readFile(base + ".strings")) {
        t.hasStrings = true;
        t.strings = parseStrings(*text);
      }
      if (readFile(base + ".stringsdict")) {
        auto p = readStringsdict(base + ".stringsdict");
        t.pluralsReadable = p.has_value();
        if (p) t.plurals = *p;
      }
      tables[name] = t;
    }
  }

  // The signature of a key's format, or a text starting with "!" saying what is wrong with it.
  std::string formatSignature(const std::string& table, const std::string& key) const {
    const Table& t = tables.at(table);
    // A plural entry wins over a plain text of the same key, as on the platform.
    if (auto p = t.plurals.find(key); p != t.plurals.end()) {
      const PluralEntry& e = p->second;
      if (e.formatKey.empty()) return "!empty format";
      auto convs = conversions(e.formatKey);
      if (!convs) return "!malformed format " + e.formatKey;
      for (const auto& [name, var] : e.variables) {
        auto own = conversions("%" + var.valueType);
        if (var.variants.count("other") == 0) return "!variable " + name + " has no 'other'";
        for (const auto& [category, text] : var.variants) {
          if (text.empty()) return "!empty variant " + category;
          auto vc = conversions(text);
          if (!vc) return "!malformed variant " + category;
          for (const auto& c : *vc) {
            if (!own || own->size() != 1 || c.kind != own->front().kind)
              return "!variant " + category + " formats its number as " + c.kind;
          }
        }
      }
      return signature(*convs, e.variables);
    }
    auto s = t.strings.entries.find(key);
    if (s == t.strings.entries.end()) return "!missing";
    if (s->second.empty()) return "!empty";
    auto convs = conversions(s->second);
    if (!convs) return "!malformed format " + s->second;
    return signature(*convs);
  }
};

std::set<std::string> icuCategories(const std::string& lang) {
  std::string id = lang;
  std::replace(id.begin(), id.end(), '-', '_');
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(id.c_str()), status));
  std::set<std::string> out;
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
    EXPECT_EQ(signature(*convs), c.expected) << c.format;
  }
  EXPECT_FALSE(conversions("%").has_value());
  EXPECT_FALSE(conversions("%k").has_value());
  EXPECT_EQ(signature(*conversions("%#@n@ %@"), {{"n", {"lld", {}}}}), "lld @");
}

TEST(LocalizationTablesTest, TextTableReaderStopsAtTheFirstFault) {
  auto ok = parseStrings("\xEF\xBB\xBF/* c */ \"a\" = \"x \\\"y\\\"\\n\";\n// line\n\"b\"=\"\\U00e9\";");
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.entries["a"], "x \"y\"\n");
  EXPECT_EQ(ok.entries["b"], "\xC3\xA9");
  auto bad = parseStrings("\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";");
  EXPECT_EQ(bad.error, "missing ';' after \"b\"");
  EXPECT_EQ(bad.entries.size(), 1u);  // "b" is not taken without its ";"
  EXPECT_EQ(parseStrings("\"a\" = \"1\";\"a\" = \"2\";").duplicates, std::vector<std::string>{"a"});
}

class LanguageTablesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguageTablesTest, EveryTableReadsCleanly) {
  LanguageTables tables(GetParam());
  for (const auto& [name, t] : tables.tables) {
    EXPECT_TRUE(t.pluralsReadable) << name << ".stringsdict";
    EXPECT_EQ(t.strings.error, "") << name << ".strings";
    EXPECT_TRUE(t.strings.duplicates.empty()) << name << ".strings repeats " << t.strings.duplicates.front();
  }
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
    std::string own = tables.formatSignature(k.table, k.key);
    EXPECT_EQ(own, k.signature) << lang << " " << k.table << " \"" << k.key << "\"";
    EXPECT_EQ(own, english.formatSignature(k.table, k.key)) << lang << " " << k.table << " \"" << k.key << "\"";
  }
}

TEST_P(LanguageTablesTest, PluralEntriesOfferExactlyTheLanguagesCategories) {
  const std::string lang = GetParam();
  const std::set<std::string> needed = icuCategories(lang);
  ASSERT_TRUE(needed.count("other")) << lang;
  LanguageTables tables(lang);
  for (const auto& [name, t] : tables.tables) {
    for (const auto& [key, entry] : t.plurals) {
      for (const auto& [var, v] : entry.variables) {
        std::set<std::string> offered;
        for (const auto& [category, text] : v.variants) offered.insert(category);
        offered.erase("zero");  // an extra text for 0 is allowed in any language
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
    for (const auto& [key, text] : t.strings.entries)
      EXPECT_TRUE(en.strings.entries.count(key) || en.plurals.count(key)) << lang << " " << name << " \"" << key << "\"";
    for (const auto& [key, entry] : t.plurals)
      EXPECT_TRUE(en.strings.entries.count(key) || en.plurals.count(key)) << lang << " " << name << " \"" << key << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(AppLanguages, LanguageTablesTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

TEST(LocalizationTablesTest, EveryCatalogueUnitIsARequiredCountFormat) {
  auto data = readFile(resourcesDir() + "/CustomServings.plist");
  ASSERT_TRUE(data.has_value());
  plist_t root = nullptr;
  plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &root);
  ASSERT_TRUE(root && plist_get_node_type(root) == PLIST_DICT);
  std::set<std::string> required;
  for (const auto& k : requiredKeys())
    if (k.table == "Localizable" && k.signature == "d") required.insert(k.key);
  int units = 0, pieces = 0;
  forEachItem(root, [&](const std::string& key, plist_t value) {
    ++units;
    EXPECT_TRUE(required.count(key)) << key << " is not a count format of the default table";
    auto type = plist_get_node_type(value);
    ASSERT_TRUE(type == PLIST_UINT || type == PLIST_REAL) << key;
    double grams = 0;
    if (type == PLIST_REAL) {
      plist_get_real_val(value, &grams);
    } else {
      uint64_t v = 0;
      plist_get_uint_val(value, &v);
      grams = static_cast<double>(v);
    }
    EXPECT_GE(grams, 0) << key;
    EXPECT_LT(grams, 1000) << key;
    if (grams == 0) ++pieces;
  });
  plist_free(root);
  EXPECT_GE(units, 8);
  EXPECT_GE(pieces, 1);
  EXPECT_LT(pieces, units);
}

}  // namespace
