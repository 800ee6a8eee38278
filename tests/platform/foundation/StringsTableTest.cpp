/*
 * Checks StringsTable, which reads .strings text, property list dictionaries and .stringsdict
 * plural tables into key-to-text entries. The tests read one table from several syntaxes and
 * encodings. They confirm that damage keeps the entries before it and that a missing file gives an
 * empty table. They then feed many mutated inputs through fromStringsData and fromStringsDictData.
 * Texts from the plural table are also formatted with stringWithFormat under a Russian locale, and
 * the output is checked for valid UTF-8, for size and for stray separator bytes.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSStringLocalized.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/Mutations.h"
#include "tests/support/UTF16.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using foundation::PropertyList;
using foundation::PropertyListFormat;
using foundation::PropertyListSerialization;
using foundation::StringsTable;
using Entries = std::map<std::string, std::string>;

namespace {

// Mixes a block comment, a line comment, no spaces around '=', a space before ';', a key with a
// format specifier and a non-ASCII key: four entries in all.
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
    // The UTF-8 sample is the reference, and the assert checks that it has all four entries before
    // other encodings are compared with it.
    const Entries expected = StringsTable::fromStringsData(kSample).entries();
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(StringsTable::fromStringsData(std::string("\xEF\xBB\xBF") + kSample).entries(), expected);
    EXPECT_EQ(StringsTable::fromStringsData(testsupport::utf16Bytes(kSample, false)).entries(), expected);
    EXPECT_EQ(StringsTable::fromStringsData(testsupport::utf16Bytes(kSample, true)).entries(), expected);
    // Without a byte order mark, the zero byte of the first character tells the order.
    EXPECT_EQ(StringsTable::fromStringsData(testsupport::utf16Bytes(kSample, false, false)).entries(), expected);
    EXPECT_EQ(StringsTable::fromStringsData(testsupport::utf16Bytes(kSample, true, false)).entries(), expected);

    // A property list dictionary with the same entries must give the same table, in binary and in
    // XML.
    PropertyList::Dictionary dict;
    for (const auto& [k, v] : expected) dict[k] = PropertyList(v);
    for (auto format : {PropertyListFormat::binary, PropertyListFormat::xml}) {
        auto bytes = PropertyListSerialization::dataWithPropertyList(PropertyList(dict), format);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(StringsTable::fromStringsData(*bytes).entries(), expected);
        if (format == PropertyListFormat::xml) {
            std::string utf16Declared = *bytes;
            // The declaration is changed to UTF-16 and the whole document is encoded as UTF-16, so
            // the declaration and the bytes agree. This relies on the written XML naming UTF-8.
            utf16Declared.replace(utf16Declared.find("UTF-8"), 5, "UTF-16");
            EXPECT_EQ(StringsTable::fromStringsData(testsupport::utf16Bytes(utf16Declared, false)).entries(), expected);
        }
    }
}

TEST(StringsTable, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
    const std::string first = "\"a\" = \"1\";\n";
    struct Case { const char* name; std::string bytes; Entries expected; };
    // Text files keep each entry closed before the damage. After the stray '?', b was already
    // ended by its semicolon and stays, while c is lost. Invalid bytes cost only themselves: C3
    // needs a continuation byte, '(' is none, so only C3 becomes U+FFFD. An odd last UTF-16 byte
    // is dropped, a cut or a lone surrogate ends the read, and a property list that fails to parse
    // yields no entries.
    const Case cases[] = {
        {"unterminated string", first + "\"b\" = \"2;\n\"c\" = \"3\";", {{"a", "1"}}},
        {"missing semicolon", first + "\"b\" = \"2\"\n\"c\" = \"3\";", {{"a", "1"}}},
        {"missing value", first + "\"b\" = ;", {{"a", "1"}}},
        {"stray character", first + "\"b\" = \"2\"; ? \"c\" = \"3\";", {{"a", "1"}, {"b", "2"}}},
        {"unterminated comment", first + "/* \"b\" = \"2\";", {{"a", "1"}}},
        {"truncated mid-entry", first + "\"b\" = \"", {{"a", "1"}}},
        // Bytes that are not UTF-8 cost their own characters (each becomes U+FFFD), not the table.
        {"invalid UTF-8", first + "\"b\" = \"\xC3\x28\";", {{"a", "1"}, {"b", "\xEF\xBF\xBD("}}},
        {"Latin-1 text", "\"k\" = \"caf\xE9\";", {{"k", "caf\xEF\xBF\xBD"}}},
        {"stray byte in a key", "\"\x80k\" = \"v\";", {{"\xEF\xBF\xBDk", "v"}}},
        {"odd UTF-16 length", testsupport::utf16Bytes(first + "\"b\" = \"2\";", false) + "\x41", {{"a", "1"}, {"b", "2"}}},
        {"UTF-16 cut inside an entry", testsupport::utf16Bytes(first + "\"b\" = \"2\";", true).substr(0, 30), {{"a", "1"}}},
        {"lone UTF-16 surrogate", testsupport::utf16Bytes(first, false) + std::string("\x00\xD8\x41\x00", 4), {{"a", "1"}}},
        {"broken binary list", "bplist00\x01\x02garbage", {}},
        {"broken XML list", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringsTable::fromStringsData(c.bytes).entries(), c.expected) << c.name;
    }
}

TEST(StringsTable, MissingFileIsEmpty) {
    // A missing file is not an error; both readers return an empty table.
    EXPECT_EQ(StringsTable::fromStringsFile("/nonexistent/Localizable.strings").count(), 0u);
    EXPECT_EQ(StringsTable::fromStringsDictFile("/nonexistent/Localizable.stringsdict", "en").count(), 0u);
}

namespace {

// Adds up the bytes of all keys and texts, so a table's size can be bounded against its input.
size_t textBytes(const StringsTable& table) {
    size_t n = 0;
    for (const auto& [key, text] : table.entries()) n += key.size() + text.size();
    return n;
}

// True only when each key and text is valid UTF-8; an empty table passes.
bool allValidUTF8(const StringsTable& table) {
    for (const auto& [key, text] : table.entries())
        if (!foundation::isValidUTF8(key) || !foundation::isValidUTF8(text)) return false;
    return true;
}

// Nights and cups use plural variables with positional arguments. Access nests accounts inside
// count and files inside accounts. Welcome is a variable-width entry with texts for widths 20 and
// 100.
const char* kPlurals =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>nights</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@n@ (%@)</string>"
    "<key>n</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
    "<key>NSStringFormatValueTypeKey</key><string>ld</string>"
    "<key>one</key><string>%ld из %d ночи</string><key>few</key><string>%ld из %d ночей</string>"
    "<key>many</key><string>%1$ld из %2$d ночей</string><key>other</key><string>%ld</string></dict></dict>"
    "<key>cups</key><dict><key>NSStringLocalizedFormatKey</key><string>%2$#@c@ %1$@</string>"
    "<key>c</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
    "<key>NSStringFormatValueTypeKey</key><string>g</string>"
    "<key>zero</key><string>нет</string><key>other</key><string>%g чашки</string></dict></dict>"
    "<key>access</key><dict><key>NSStringLocalizedFormatKey</key><string>%1$#@count@</string>"
    "<key>count</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
    "<key>one</key><string>%1$d приложение: %2$#@accounts@</string>"
    "<key>other</key><string>%d приложений: %#@accounts@</string></dict>"
    "<key>accounts</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
    "<key>one</key><string>%d счёт</string><key>other</key><string>%d счетов, %#@files@</string></dict>"
    "<key>files</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
    "<key>few</key><string>%d файла</string><key>other</key><string>%d файлов</string></dict></dict>"
    "<key>welcome</key><dict><key>NSStringVariableWidthRuleType</key><dict>"
    "<key>20</key><string>Привет</string><key>100</key><string>Добро пожаловать</string></dict></dict>"
    "</dict></plist>";

}  // namespace

// Damaged variants of good tables: never a crash, every key and text valid UTF-8, and a table in
// proportion to the file; plural entries, nested ones too, still format, and what they print never
// shows how the table keeps its variables.
TEST(StringsTable, DamagedVariantsOfGoodTablesAreReadSafely) {
    // The inputs are the sample, the sample in UTF-16, and a line with unicode, surrogate-pair and
    // octal escapes, an unquoted pair and a bare key.
    const std::string strings[] = {kSample, testsupport::utf16Bytes(kSample, false),
                                   R"("a" = "caf\U00e9 \UD83D\UDE00 \101\n";  b = c; "d";)"};
    for (uint32_t k = 0; k < std::size(strings); ++k) {
        for (const std::string& bytes : testsupport::mutations(strings[k], 100 + k, 1500)) {
            const StringsTable table = StringsTable::fromStringsData(bytes);
            EXPECT_TRUE(allValidUTF8(table));
            // Each entry needs at least one input byte, so the count cannot exceed the input size.
            EXPECT_LE(table.count(), bytes.size());
            // Escapes shrink; replacement characters and UTF-16 grow by at most three times.
            EXPECT_LE(textBytes(table), 3 * bytes.size() + 16);
            // Stops at the first failing variant rather than reporting the same fault for every
            // later one.
            if (HasFailure()) return;
        }
    }
    const foundation::NSLocale ru = foundation::NSLocale::localeWithLocaleIdentifier("ru");
    const StringsTable whole = StringsTable::fromStringsDictData(kPlurals, "ru");
    ASSERT_EQ(whole.count(), 4u);
    // Count has only one and other variants, so 5 takes other. Accounts then gets 3, which takes
    // other and names files, and files gets 2, which takes few. The result is "5 приложений: 3
    // счетов, 2 файла".
    EXPECT_EQ(foundation::stringWithFormat(*whole.textForKey("access"), ru, 5, 3, 2), "5 приложений: 3 счетов, 2 файла");
    // With 1, count and accounts both take their one variant and files is never reached, so two
    // arguments are enough.
    EXPECT_EQ(foundation::stringWithFormat(*whole.textForKey("access"), ru, 1, 1), "1 приложение: 1 счёт");
    // The width entry gives the text of its larger width, 100.
    EXPECT_EQ(*whole.textForKey("welcome"), "Добро пожаловать");
    size_t formatted = 0;
    // Lives for the whole loop and is cleared after each variant.
    foundation::LogCapture quiet;
    for (const std::string& bytes : testsupport::mutations(kPlurals, 200, 2000)) {
        const StringsTable table = StringsTable::fromStringsDictData(bytes, "ru");
        EXPECT_TRUE(allValidUTF8(table));
        for (const auto& [key, text] : table.entries()) {
            // The numbers 1 and 21 share Russian's one category, 2.5 is fractional and 0 falls
            // elsewhere. The int 3 and the string "x" feed any further arguments.
            for (double n : {0.0, 1.0, 2.5, 21.0}) {
                const std::string out = foundation::stringWithFormat(text, ru, n, 3, "x");
                EXPECT_TRUE(foundation::isValidUTF8(out)) << out;
                // Bytes 0x1C to 0x1F must never appear in formatted output.
                EXPECT_EQ(out.find_first_of("\x1C\x1D\x1E\x1F"), std::string::npos) << out;
                EXPECT_LE(out.size(), 4 * bytes.size() + 64) << out;
                ++formatted;
            }
        }
        quiet.clear();
        if (HasFailure()) return;
    }
    // Makes sure enough variants still hold entries that the checks above ran more than 200 times.
    EXPECT_GT(formatted, 200u);
}
