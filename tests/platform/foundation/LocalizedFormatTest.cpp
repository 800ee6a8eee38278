/*
 * Checks the localized formatter and the strings-dict reader working together. Plural entries are
 * parsed into a StringsTable that is told its language, and the stored text is fetched with
 * textForKey. stringWithFormat then fills that text from an argument list and a locale. The locale
 * only sets the decimal separator, while the table's language picks which plural variant prints.
 * Further cases cover how a format and its variants share arguments, what prints when arguments
 * are missing, how broken or too-deep entries are refused with one log line each, and reading a
 * fixture file from disk.
 */
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSStringLocalized.h"
#include "platform/foundation/StringsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using foundation::NSLocale;
using foundation::StringsTable;
using foundation::stringWithFormat;

namespace {

// Builds the XML of one stringsdict entry whose format key names a single plural variable n. forms
// is the raw run of category keys and variant strings, and valueType fills
// NSStringFormatValueTypeKey.
std::string pluralEntry(const std::string& key, const std::string& formatKey, const std::string& forms,
                        const std::string& valueType = "d") {
    return "<key>" + key + "</key><dict><key>NSStringLocalizedFormatKey</key><string>" + formatKey +
           "</string><key>n</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
           "<key>NSStringFormatValueTypeKey</key><string>" + valueType + "</string>" + forms + "</dict></dict>";
}

// Wraps the entries in the plist header and the top-level dict that fromStringsDictData parses.
std::string stringsDict(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}

// Russian whole numbers fall into one, few or many; the other form is given as well.
const std::string kRussianHours = pluralEntry(
    "hours count", "%#@n@",
    "<key>one</key><string>%d час</string><key>few</key><string>%d часа</string>"
    "<key>many</key><string>%d часов</string><key>other</key><string>%d часа</string>");

// English rules have only one and other; the zero key is the strings-dict extra that is picked for
// 0.
const std::string kEnglishCups = pluralEntry(
    "cups", "Drink %#@n@ today",
    "<key>zero</key><string>no cups</string><key>one</key><string>%d cup</string>"
    "<key>other</key><string>%d cups</string>");

}  // namespace

TEST(LocalizedFormat, RealsUseTheLocaleDecimalSeparator) {
    const NSLocale de = NSLocale::localeWithLocaleIdentifier("de");
    const NSLocale en = NSLocale::localeWithLocaleIdentifier("en");
    // %g prints 2.5 with the German comma and the English point.
    EXPECT_EQ(stringWithFormat("%g Tassen", de, 2.5), "2,5 Tassen");
    EXPECT_EQ(stringWithFormat("%g cups", en, 2.5), "2.5 cups");
    // Every real conversion is localized. The expected 1,2 for %.1f of 1.25 pins how an exact half
    // is rounded.
    EXPECT_EQ(stringWithFormat("%.1f|%f|%e", de, 1.25, 0.5, 1500.0), "1,2|0,500000|1,500000e+03");
    // Integers and texts are untouched; a point inside a text argument stays a point.
    EXPECT_EQ(stringWithFormat("%d / %ld / %@ / 100%%", de, 1500, 7L, "v1.2"), "1500 / 7 / v1.2 / 100%");
    // Positional conversions index the argument list from 1, so %2$@ takes x and %1$g takes 0.75
    // even though they appear in the other order.
    EXPECT_EQ(stringWithFormat("%2$@ %1$g", de, 0.75, "x"), "x 0,75");
    // Russian uses the comma as well.
    EXPECT_EQ(stringWithFormat("%g", NSLocale::localeWithLocaleIdentifier("ru"), 8.05), "8,05");
    // A conversion with no argument left prints nothing rather than failing.
    EXPECT_EQ(stringWithFormat("no args %d", de), "no args ");
    // A lone % at the end has no conversion letter and is copied as is.
    EXPECT_EQ(stringWithFormat("trailing %", de, 1), "trailing %");
}

TEST(LocalizedFormat, PluralVariantsFollowTheTableLanguage) {
    // Each table gets its language at load time, and that language is what later selects plural
    // categories.
    const StringsTable ru = StringsTable::fromStringsDictData(stringsDict(kRussianHours), "ru");
    const StringsTable en = StringsTable::fromStringsDictData(stringsDict(kEnglishCups), "en");
    // Stops the test before the dereferences below could touch a missing entry.
    ASSERT_NE(ru.textForKey("hours count"), nullptr);
    ASSERT_NE(en.textForKey("cups"), nullptr);
    const std::string hours = *ru.textForKey("hours count");
    const std::string cups = *en.textForKey("cups");
    // The device locale does not choose the rules: the table's language does.
    const NSLocale device = NSLocale::localeWithLocaleIdentifier("en_US");
    struct Case { long n; const char* text; };
    // Russian rules look at the last digit and the last two digits. 21 ends in 1 but not 11, so it
    // is one. 22 ends in 2 outside 12..14, so it is few. 11, 14, 111 and 0 fall to many.
    const Case russian[] = {{1, "1 час"}, {21, "21 час"}, {2, "2 часа"}, {4, "4 часа"}, {22, "22 часа"},
                            {5, "5 часов"}, {11, "11 часов"}, {14, "14 часов"}, {0, "0 часов"}, {111, "111 часов"}};
    for (const Case& c : russian) EXPECT_EQ(stringWithFormat(hours, device, c.n), c.text) << c.n;
    const Case english[] = {{0, "Drink no cups today"}, {1, "Drink 1 cup today"}, {2, "Drink 2 cups today"},
                            {5, "Drink 5 cups today"}};
    for (const Case& c : english) EXPECT_EQ(stringWithFormat(cups, device, c.n), c.text) << c.n;
}

TEST(LocalizedFormat, PluralSlotsTakeTheirOwnArgument) {
    // The text before the slot uses %@, so the slot takes the second argument and the last %@
    // takes the third. Value type g lets a real number choose the variant.
    const std::string entry = pluralEntry(
        "mixed", "%@: %#@n@ (%@)", "<key>one</key><string>%g Tasse</string><key>other</key><string>%g Tassen</string>",
        "g");
    const StringsTable de = StringsTable::fromStringsDictData(stringsDict(entry), "de");
    const std::string format = *de.textForKey("mixed");
    const NSLocale locale = NSLocale::localeWithLocaleIdentifier("de");
    // 1.0 prints as 1 with %g and selects one; 2.5 selects other and prints with a comma.
    EXPECT_EQ(stringWithFormat(format, locale, "Wasser", 1.0, "heute"), "Wasser: 1 Tasse (heute)");
    EXPECT_EQ(stringWithFormat(format, locale, "Wasser", 2.5, "heute"), "Wasser: 2,5 Tassen (heute)");
}

TEST(LocalizedFormat, DamagedStringsDictKeepsItsGoodEntries) {
    // Lacks NSStringLocalizedFormatKey, so the entry cannot be used.
    const std::string noFormatKey =
        "<key>broken</key><dict><key>n</key><dict><key>other</key><string>x</string></dict></dict>";
    // A plain string value where a dictionary is expected.
    const std::string notADict = "<key>flat</key><string>plain</string>";
    // The log lines checked below are read from this capture.
    foundation::LogCapture log;
    const StringsTable table =
        StringsTable::fromStringsDictData(stringsDict(noFormatKey + notADict + kEnglishCups), "en");
    // Only the good entry survives; the two bad ones do not take the rest of the file down with
    // them.
    EXPECT_EQ(table.count(), 1u);
    EXPECT_NE(table.textForKey("cups"), nullptr);
    // Rejection lines come in file order and quote the key.
    ASSERT_EQ(log.lines().size(), 2u);  // one line per entry left out
    EXPECT_NE(log.lines()[0].find("\"broken\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("\"flat\""), std::string::npos) << log.lines()[1];

    const std::string whole = stringsDict(kEnglishCups);
    // Cuts at the start, inside the header, in the middle and near the end. Each cut leaves
    // unclosed XML and yields an empty table, not a partial one.
    for (size_t cut : {size_t{0}, size_t{10}, whole.size() / 2, whole.size() - 30}) {
        EXPECT_EQ(StringsTable::fromStringsDictData(whole.substr(0, cut), "en").count(), 0u) << cut;
    }
    // Text in .strings syntax fed to the dict reader also yields nothing.
    EXPECT_EQ(StringsTable::fromStringsDictData("\"k\" = \"v\";", "en").count(), 0u);
    // An entry whose variable has no rules prints nothing in its slot.
    const std::string noRules = "<key>r</key><dict><key>NSStringLocalizedFormatKey</key><string>a %#@m@ b</string></dict>";
    const StringsTable t = StringsTable::fromStringsDictData(stringsDict(noRules), "en");
    ASSERT_NE(t.textForKey("r"), nullptr);
    // The slot between a and b vanishes, leaving both surrounding spaces.
    EXPECT_EQ(stringWithFormat(*t.textForKey("r"), NSLocale::localeWithLocaleIdentifier("en"), 3), "a  b");
}

namespace {

// Loads a one-entry table under key k in the given language and returns the resolved format. On
// failure it flags the test and returns an empty string so the caller can carry on. The default
// value type ld matches the integer arguments used below.
std::string pluralFormat(const std::string& formatKey, const std::string& forms, const std::string& language,
                         const std::string& valueType = "ld") {
    const StringsTable table =
        StringsTable::fromStringsDictData(stringsDict(pluralEntry("k", formatKey, forms, valueType)), language);
    const std::string* text = table.textForKey("k");
    EXPECT_NE(text, nullptr) << formatKey;
    return text ? *text : std::string();
}

}  // namespace

// A variant may use more than its own argument: its conversions go on through the arguments after
// the slot's, or name them by position.
TEST(LocalizedFormat, PluralVariantsPassEveryArgumentOn) {
    using foundation::FormatArg;
    const NSLocale en = NSLocale::localeWithLocaleIdentifier("en");
    struct Case {
        const char* formatKey;
        const char* forms;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // A variant starts at the slot's own argument. Plain conversions in it go on through the
    // following arguments, and positional ones count from the start of the whole list. With %#@n@
    // in %@, the variant uses 4 and 5 and the outer %@ resumes at Oslo. With %2$#@n@, the slot
    // reads 3. Two slots for the same variable each read their own argument, giving 1 cup, then 2
    // cups.
    const Case cases[] = {
        {"%#@n@",
         "<key>one</key><string>You stayed %ld out of %d night</string>"
         "<key>other</key><string>You stayed %ld out of %d nights</string>",
         {1, 2}, "You stayed 1 out of 2 night"},
        {"%#@n@",
         "<key>one</key><string>You stayed %ld out of %d night</string>"
         "<key>other</key><string>You stayed %ld out of %d nights</string>",
         {3, 7}, "You stayed 3 out of 7 nights"},
        {"%#@n@",
         "<key>one</key><string>%2$d: you stayed %1$ld night</string>"
         "<key>other</key><string>%2$d: you stayed %1$ld nights</string>",
         {1, 2026}, "2026: you stayed 1 night"},
        {"%#@n@ in %@",
         "<key>one</key><string>%ld of %d night</string><key>other</key><string>%ld of %d nights</string>",
         {4, 5, "Oslo"}, "4 of 5 nights in Oslo"},
        {"%2$#@n@ for %1$@",
         "<key>one</key><string>%d cup</string><key>other</key><string>%d cups</string>",
         {"Anna", 3}, "3 cups for Anna"},
        {"%1$@ drank %2$#@n@ of %3$@",
         "<key>one</key><string>%2$ld cup</string><key>other</key><string>%2$ld cups</string>",
         {"Anna", 1, "tea"}, "Anna drank 1 cup of tea"},
        {"%#@n@",
         "<key>zero</key><string>none yet, %2$@</string><key>other</key><string>%ld, %@</string>",
         {0, "Anna"}, "none yet, Anna"},
        {"%#@n@ / %#@n@",
         "<key>one</key><string>%ld cup</string><key>other</key><string>%ld cups</string>",
         {1, 2}, "1 cup / 2 cups"},
    };
    for (const Case& c : cases) {
        // Names the case in failure messages, since the loop runs the same checks for each.
        SCOPED_TRACE(c.formatKey + std::string(" ") + c.expected);
        const std::string format = pluralFormat(c.formatKey, c.forms, "en");
        // The vector overload takes the arguments as a list of FormatArg values.
        EXPECT_EQ(stringWithFormat(format, en, c.args), c.expected);
        // The plain formatter fills plural slots the same way.
        EXPECT_EQ(foundation::stringWithFormat(format, c.args), c.expected);
    }
}

TEST(LocalizedFormat, MissingAndMisnumberedArgumentsPrintNothing) {
    const NSLocale de = NSLocale::localeWithLocaleIdentifier("de");
    // Each variant needs two arguments: the slot's own count and the one after it.
    const std::string twoNights =
        pluralFormat("%#@n@", "<key>one</key><string>%ld von %d Nacht</string>"
                              "<key>other</key><string>%ld von %d Nächten</string>", "de");
    struct Case { std::string format; std::vector<foundation::FormatArg> args; const char* expected; };
    // With one argument the second conversion prints nothing. With none, the slot has no value to
    // choose a variant by, so the whole slot is empty. Positions 0 and 3 are out of range for a
    // single argument and print nothing, while %1$g still finds 2.5. A slot at position 0 prints
    // nothing and uses up no argument, so the next %d reads 7.
    const Case cases[] = {
        {twoNights, {1}, "1 von  Nacht"},
        {twoNights, {}, ""},
        {"%0$d|%3$d|%1$g", {2.5}, "||2,5"},
        {"%0$#@n@|%d", {7}, "|7"},
    };
    for (const Case& c : cases) EXPECT_EQ(stringWithFormat(c.format, de, c.args), c.expected) << c.format;
}

// Entries as the strings-dictionary editor writes them: variables named inside variants, width
// variants, and the entries that are refused, each with a log line naming the file, the key and
// the reason.
TEST(LocalizedFormat, StringsDictEntriesReadAsThePlatformReadsThemOrRefused) {
    using foundation::FormatArg;
    // The fixture is read from the source tree, and this path must also appear in each rejection
    // line checked below.
    const std::string file = JUSK_SOURCE_DIR "/tests/platform/foundation/fixtures/en.lproj/Variants.stringsdict";
    foundation::LogCapture log;
    const StringsTable table = StringsTable::fromStringsDictFile(file, "en");
    const NSLocale en = NSLocale::localeWithLocaleIdentifier("en");

    struct Read { const char* key; std::vector<FormatArg> args; const char* expected; };
    // apps with access uses one variable per argument, so counts 1 and 5 choose singular and
    // plural independently. files in folders shows a zero variant replacing the whole text.
    const Read read[] = {
        {"apps with access", {1, 1}, "1 app has a way to access your account."},
        {"apps with access", {3, 2}, "3 apps have a way to access your 2 accounts."},
        {"apps with access", {1, 5}, "1 app has a way to access your 5 accounts."},
        {"files in folders", {0, 3}, "No files found"},
        {"files in folders", {1, 1}, "1 file in 1 folder found"},
        {"files in folders", {5, 2}, "5 files in 2 folders found"},
        {"three deep", {1, 2, 1}, "1 list, 2 items (1 new)"},
        {"three deep", {3, 1, 4}, "3 lists, 1 item (4 new)"},
        {"welcome", {}, "Hello and welcome"},
        {"single width", {}, "Only"},
    };
    for (const Read& c : read) {
        SCOPED_TRACE(c.key);
        const std::string* format = table.textForKey(c.key);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(stringWithFormat(*format, en, c.args), c.expected);
    }

    struct Refused { const char* key; const char* why; };
    // why is a fragment that each rejection line must contain: the offending spec, the loop, the
    // width problem or the missing key or rule type.
    const Refused refused[] = {
        {"slot with precision", "%2$3.2#@kg@"},
        {"slot with a flag", "%-#@n@"},
        {"names itself", "'loop' names itself"},
        {"circle", "names itself"},
        {"width not a number", "\"wide\" is not a whole number"},
        {"width without variants", "no variants"},
        {"no format", "NSStringLocalizedFormatKey"},
        {"by device", "NSStringDeviceSpecificRuleType"},
    };
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(lines.size(), std::size(refused));
    // These are the five distinct keys of the read list.
    EXPECT_EQ(table.count(), 5u);  // the keys above
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table.textForKey(c.key), nullptr);
        // Lines are matched by the quoted key, so their order does not matter.
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find('"' + std::string(c.key) + '"') != std::string::npos; });
        ASSERT_NE(line, lines.end());
        EXPECT_NE(line->find(file), std::string::npos) << *line;
        EXPECT_NE(line->find(c.why), std::string::npos) << *line;
    }
}

namespace {

// An entry whose variable v0 names v1 `fanOut` times in each variant, v1 names v2, and so on down
// to v<depth-1>.
std::string chainEntry(int depth, int fanOut, const std::string& formatKey = "%#@v0@") {
    // Each level's variant is %d followed by fanOut references to the next level, and the last
    // level is %d alone. The expanded text therefore holds one %d for every node of the tree.
    std::string variables;
    for (int level = 0; level < depth; ++level) {
        std::string text = "%d";
        if (level + 1 < depth) {
            for (int k = 0; k < fanOut; ++k) text += " %#@v" + std::to_string(level + 1) + "@";
        }
        variables += "<key>v" + std::to_string(level) + "</key><dict><key>NSStringFormatSpecTypeKey</key>"
                     "<string>NSStringPluralRuleType</string><key>other</key><string>" + text + "</string></dict>";
    }
    // The variables sit beside the format key in the same entry dict.
    return stringsDict("<key>chain</key><dict><key>NSStringLocalizedFormatKey</key><string>" + formatKey + "</string>" +
                       variables + "</dict>");
}

}  // namespace

TEST(LocalizedFormat, NestingIsBoundedInDepthAndInLength) {
    const NSLocale en = NSLocale::localeWithLocaleIdentifier("en");
    struct Case { int depth, fanOut; const char* formatKey; const char* expected; const char* why; };
    // 2 by 2 expands v0 once and v1 twice, giving three %d filled with 1, 2 and 3. Sixteen levels
    // is the limit, and seventeen is refused. 12 by 4 stays within the depth limit, but its
    // expansion holds (4^12-1)/3, about 5.6 million %d conversions, far past the byte limit.
    const Case cases[] = {
        {2, 2, "%#@v0@", "1 2 3", ""},
        {16, 1, "%#@v0@", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", ""},
        {17, 1, "%#@v0@", nullptr, "deeper than 16"},
        // v1 is 16 deep from the format key, and 17 deep through v0, where it is met the second time.
        {17, 1, "%#@v1@ %#@v0@", nullptr, "deeper than 16"},
        {12, 4, "%#@v0@", nullptr, "more than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " x " + std::to_string(c.fanOut) + " " + c.formatKey);
        foundation::LogCapture log;
        const StringsTable table = StringsTable::fromStringsDictData(chainEntry(c.depth, c.fanOut, c.formatKey), "en");
        const std::string* format = table.textForKey("chain");
        // A refused entry is absent from the table and leaves exactly one log line carrying the
        // reason.
        if (c.expected == nullptr) {
            EXPECT_EQ(format, nullptr);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(c.why), std::string::npos) << log.lines()[0];
            continue;
        }
        ASSERT_NE(format, nullptr);
        // Accepted entries log nothing.
        EXPECT_TRUE(log.lines().empty());
        std::vector<foundation::FormatArg> args;
        // Sixteen arguments cover the longest accepted expansion.
        for (int n = 1; n <= 16; ++n) args.emplace_back(n);
        EXPECT_EQ(stringWithFormat(*format, en, args), c.expected);
    }
}
