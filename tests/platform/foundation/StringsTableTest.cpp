#include "platform/foundation/StringsTable.h"

#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using foundation::PropertyList;
using foundation::PropertyListFormat;
using foundation::PropertyListSerialization;
using foundation::StringsTable;
using Entries = std::map<std::string, std::string>;

namespace {

// UTF-8 text (basic plane only) as UTF-16 with a byte order mark.
std::string utf16(const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            i += 3;
        }
        char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

const char* kSample =
    "/* Widget titles */\n"
    "\"energy\" = \"Energie\";\n"
    "// a line comment\n"
    "\"water\"=\"Wasser\" ;\n"
    "\"unit.ml %d\" = \"%d ml\";\n"
    "\"menü\" = \"Menü\";\n";

}  // namespace

TEST(StringsTable, TextFormatSyntax) {
    struct Case { const char* name; std::string text; Entries expected; };
    const Case cases[] = {
        {"sample", kSample, {{"energy", "Energie"}, {"water", "Wasser"}, {"unit.ml %d", "%d ml"}, {"menü", "Menü"}}},
        {"escapes", R"("a" = "say \"hi\"\n\tand \\ \'x\'";)", {{"a", "say \"hi\"\n\tand \\ 'x'"}}},
        {"unicode escapes", R"("b" = "caf\U00e9 \u00E9 \UD83D\UDE00";)", {{"b", "café é \xF0\x9F\x98\x80"}}},
        {"octal escape", R"("c" = "A\101";)", {{"c", "AA"}}},
        {"unquoted words", "key.one = value-1;\nother = \"x\";", {{"key.one", "value-1"}, {"other", "x"}}},
        {"bare key maps to itself", "\"today\";", {{"today", "today"}}},
        {"later entry wins", "\"k\" = \"1\"; \"k\" = \"2\";", {{"k", "2"}}},
        {"braces", "{ \"k\" = \"v\"; }", {{"k", "v"}}},
        {"empty text", "\"k\" = \"\";", {{"k", ""}}},
        {"empty file", "", {}},
        {"only comments", "/* nothing */ // here", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringsTable::fromStringsData(c.text).entries(), c.expected) << c.name;
    }
}

TEST(StringsTable, EncodingsGiveTheSameTable) {
    const Entries expected = StringsTable::fromStringsData(kSample).entries();
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(StringsTable::fromStringsData(std::string("\xEF\xBB\xBF") + kSample).entries(), expected);
    EXPECT_EQ(StringsTable::fromStringsData(utf16(kSample, false)).entries(), expected);
    EXPECT_EQ(StringsTable::fromStringsData(utf16(kSample, true)).entries(), expected);

    PropertyList::Dictionary dict;
    for (const auto& [k, v] : expected) dict[k] = PropertyList(v);
    for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
        auto bytes = PropertyListSerialization::dataWithPropertyList(PropertyList(dict), format);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(StringsTable::fromStringsData(*bytes).entries(), expected);
    }
}

TEST(StringsTable, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
    const std::string first = "\"a\" = \"1\";\n";
    struct Case { const char* name; std::string bytes; Entries expected; };
    const Case cases[] = {
        {"unterminated string", first + "\"b\" = \"2;\n\"c\" = \"3\";", {{"a", "1"}}},
        {"missing semicolon", first + "\"b\" = \"2\"\n\"c\" = \"3\";", {{"a", "1"}}},
        {"missing value", first + "\"b\" = ;", {{"a", "1"}}},
        {"stray character", first + "\"b\" = \"2\"; ? \"c\" = \"3\";", {{"a", "1"}, {"b", "2"}}},
        {"unterminated comment", first + "/* \"b\" = \"2\";", {{"a", "1"}}},
        {"truncated mid-entry", first + "\"b\" = \"", {{"a", "1"}}},
        {"invalid UTF-8", first + "\"b\" = \"\xC3\x28\";", {}},
        {"Latin-1 text", "\"k\" = \"caf\xE9\";", {}},
        {"odd UTF-16 length", utf16(first + "\"b\" = \"2\";", false) + "\x41", {{"a", "1"}, {"b", "2"}}},
        {"UTF-16 cut inside an entry", utf16(first + "\"b\" = \"2\";", true).substr(0, 30), {{"a", "1"}}},
        {"lone UTF-16 surrogate", utf16(first, false) + std::string("\x00\xD8\x41\x00", 4), {{"a", "1"}}},
        {"broken binary list", "bplist00\x01\x02garbage", {}},
        {"broken XML list", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringsTable::fromStringsData(c.bytes).entries(), c.expected) << c.name;
    }
}

TEST(StringsTable, MissingFileIsEmpty) {
    EXPECT_EQ(StringsTable::fromStringsFile("/nonexistent/Localizable.strings").count(), 0u);
    EXPECT_EQ(StringsTable::fromStringsDictFile("/nonexistent/Localizable.stringsdict", "en").count(), 0u);
}
