/*
 * Tests the intents extension's handler and the intent types it works with. The handler's option
 * collections and defaults for the one-circle ring and food-list intents are checked against the
 * bundle's Localizable tables in the device language. Further tests cover the response-code
 * mapping, archiving of a chosen type and the typed resolution results. A suite run once per app
 * language (through the InAppLanguage fixture) checks that the configuration list never shows a
 * name that looks abbreviated or is shorter than the ring's own title.
 */
#include "widgetdata/IntentHandler.h"
#include "widgetdata/OneCircleChoices.h"
#include "widgetdata/WidgetIntents.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/StringsTable.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/widgetdata/InAppLanguage.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>

using foundation::NSBundle;
using foundation::NSLocale;
using foundation::StringsTable;

namespace {

// The texts the bundle's tables hold for a language.
StringsTable tableOf(const std::string& language) {
    // Parses <bundle>/<language>.lproj/Localizable.strings of the current main bundle.
    return StringsTable::fromStringsFile(NSBundle::mainBundle()->bundlePath() / (language + ".lproj") /
                                         "Localizable.strings");
}

// Each ring choice with the key of its option's text.
const std::vector<std::pair<std::string, std::string>> kRings = [] {
    std::vector<std::pair<std::string, std::string>> rows;
    // Rows keep the order of kOneCircleChoices, so expectOptions can compare options position by
    // position.
    for (const OneCircleChoiceRow& choice : kOneCircleChoices) rows.emplace_back(choice.identifier, choice.optionKey);
    return rows;
}();
// The food-list options, expected in exactly this order.
const std::vector<std::pair<std::string, std::string>> kLists = {{"Recent", "recent"}, {"Favorites", "favorites"}};

// Compares options to rows one to one and in order. Each option's identifier must equal the row's
// first element, and its display string must equal the table's text for the row's key.
template <class T>
void expectOptions(const std::vector<std::shared_ptr<T>>& options,
                   const std::vector<std::pair<std::string, std::string>>& rows, const StringsTable& table) {
    ASSERT_EQ(options.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(options[i]->identifier(), rows[i].first);
        // ASSERT leaves the function on a missing key, so the dereference below never sees null,
        // and the failure names the key.
        ASSERT_NE(table.textForKey(rows[i].second), nullptr) << rows[i].second;
        EXPECT_EQ(options[i]->displayString(), *table.textForKey(rows[i].second)) << rows[i].second;
    }
}

}  // namespace

TEST(IntentHandler, OptionsInOrderWithTheirTextsAndDefaults) {
    testsupport::ScopedEnvironment environment;
    // A regional preference; the expected texts come from the plain "de" table.
    NSLocale::setPreferredLanguages(std::vector<std::string>{"de-CH"});
    const StringsTable german = tableOf("de");
    IntentHandler handler;
    OneCircleWidgetIntent oneCircle;
    FoodListTypeIntent foodList;
    // For a one-circle intent the handler returns itself.
    EXPECT_EQ(handler.handlerForIntent(oneCircle), &handler);

    // Counting the calls shows that each completion ran, and ran once.
    int calls = 0;
    handler.provideTypeOptionsCollectionForOneCircleWidget(
        oneCircle, [&](std::optional<intents::INObjectCollection<OneCircleWidgetType>> collection,
                       std::optional<std::string> error) {
            ++calls;
            ASSERT_TRUE(collection);
            EXPECT_FALSE(error);
            expectOptions(collection->allItems(), kRings, german);
        });
    handler.provideTypeOptionsCollectionForFoodList(
        foodList, [&](std::optional<intents::INObjectCollection<FoodListType>> collection,
                      std::optional<std::string> error) {
            ++calls;
            ASSERT_TRUE(collection);
            EXPECT_FALSE(error);
            expectOptions(collection->allItems(), kLists, german);
        });
    EXPECT_EQ(calls, 2);  // each completion once, before the call returns

    auto first = handler.defaultTypeForOneCircleWidget(oneCircle);
    auto second = handler.defaultTypeForOneCircleWidget(oneCircle);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->identifier(), "carbs");
    // Each call builds a new object (distinct pointers) with the same identifier.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->identifier(), first->identifier());
    auto favorites = handler.defaultTypeForFoodList(foodList);
    ASSERT_TRUE(favorites);
    EXPECT_EQ(favorites->identifier(), "Favorites");
    // The default food list carries the German "favorites" text, not just its identifier.
    EXPECT_EQ(favorites->displayString(), *german.textForKey("favorites"));
}

TEST(WidgetIntents, ResponsesAndCodes) {
    EXPECT_EQ(OneCircleWidgetIntentResponse().code(), OneCircleWidgetIntentResponseCode::unspecified);
    auto activity = std::make_shared<intents::NSUserActivity>(intents::NSUserActivity{"OneCircleWidgetIntent"});
    OneCircleWidgetIntentResponse response(OneCircleWidgetIntentResponseCode::success, activity);
    // The success code has raw value 4.
    EXPECT_EQ(static_cast<long>(response.code()), 4);
    EXPECT_EQ(response.userActivity(), activity);
    FoodListTypeIntentResponse food(*FoodListTypeIntentResponseCodeFromRawValue(4), activity);
    EXPECT_EQ(static_cast<long>(food.code()), 4);
    // A response decoded from an empty property list falls back to unspecified.
    EXPECT_EQ(FoodListTypeIntentResponse(foundation::PropertyList(foundation::PropertyList::Dictionary{})).code(),
              FoodListTypeIntentResponseCode::unspecified);
    // Raw values 0 through 6 map back to themselves; values outside that range give no code.
    for (long raw = 0; raw <= 6; ++raw) {
        EXPECT_EQ(static_cast<long>(*OneCircleWidgetIntentResponseCodeFromRawValue(raw)), raw);
        EXPECT_EQ(static_cast<long>(*FoodListTypeIntentResponseCodeFromRawValue(raw)), raw);
    }
    for (long raw : {-1L, 7L, 100L}) {
        EXPECT_FALSE(OneCircleWidgetIntentResponseCodeFromRawValue(raw)) << raw;
        EXPECT_FALSE(FoodListTypeIntentResponseCodeFromRawValue(raw)) << raw;
    }
}

TEST(WidgetIntents, ChosenTypeSurvivesArchiving) {
    EXPECT_TRUE(OneCircleWidgetType::supportsSecureCoding());
    EXPECT_TRUE(FoodListType::supportsSecureCoding());
    OneCircleWidgetIntent intent;
    EXPECT_EQ(intent.type(), nullptr);
    // An intent with no type set still has none after an encode and decode round trip.
    EXPECT_EQ(OneCircleWidgetIntent(intent.encode()).type(), nullptr);
    // Both the identifier and the display string must survive archiving.
    intent.setType(std::make_shared<OneCircleWidgetType>(std::string("fasting"), "Fasten"));
    const OneCircleWidgetIntent back(intent.encode());
    ASSERT_TRUE(back.type());
    EXPECT_EQ(back.type()->identifier(), "fasting");
    EXPECT_EQ(back.type()->displayString(), "Fasten");

    FoodListTypeIntent food;
    food.setType(std::make_shared<FoodListType>(std::string("Recent"), "Recent"));
    EXPECT_EQ(FoodListTypeIntent(food.encode()).type()->identifier(), "Recent");
}

TEST(WidgetIntents, TypedResolutionResults) {
    auto fat = std::make_shared<OneCircleWidgetType>(std::string("fat"), "Fat");
    auto water = std::make_shared<OneCircleWidgetType>(std::string("water"), "Water");
    // A success result exposes its object as resolvedObject.
    auto ok = OneCircleWidgetTypeResolutionResult::successWithResolvedOneCircleWidgetType(fat);
    EXPECT_EQ(ok.kind(), intents::INObjectResolutionResult::Kind::success);
    EXPECT_EQ(ok.resolvedObject(), fat);
    // Disambiguation keeps the order it was given: water stays second.
    auto choose = OneCircleWidgetTypeResolutionResult::disambiguationWithOneCircleWidgetTypesToDisambiguate({fat, water});
    ASSERT_EQ(choose.objectsToDisambiguate().size(), 2u);
    EXPECT_EQ(choose.objectsToDisambiguate()[1], water);
    auto recent = std::make_shared<FoodListType>(std::string("Recent"), "Recent");
    // A confirmation result also exposes its object through resolvedObject.
    auto confirm = FoodListTypeResolutionResult::confirmationRequiredWithFoodListTypeToConfirm(recent);
    EXPECT_EQ(confirm.kind(), intents::INObjectResolutionResult::Kind::confirmationRequired);
    EXPECT_EQ(confirm.resolvedObject(), recent);
}

namespace {

using in_app_language::InAppLanguage;

// Reuses InAppLanguage, so each instance runs in one app language and localizedString answers in
// it.
class ConfigurationListNames : public InAppLanguage {};

// Splits text into words at Unicode whitespace, code point by code point. Runs of blanks and
// leading or trailing blanks never produce an empty word: "a  b " gives ["a", "b"].
std::vector<icu::UnicodeString> wordsOf(const std::string& text) {
    std::vector<icu::UnicodeString> words;
    icu::UnicodeString word;
    const icu::UnicodeString all = icu::UnicodeString::fromUTF8(text);
    // moveIndex32 steps over whole code points, so a surrogate pair is never split.
    for (int32_t i = 0; i < all.length(); i = all.moveIndex32(i, 1)) {
        const UChar32 c = all.char32At(i);
        if (u_isUWhiteSpace(c)) {
            if (!word.isEmpty()) words.push_back(word);
            word.remove();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) words.push_back(word);
    return words;
}

// What gives a shortened name away: a word ending in an abbreviation point, a word of two or more
// letters that are all capitals ("KH"), or a word that is the start of a longer word the tables
// use for the same thing ("Carbo" of "carboidrati").
std::string shortening(const std::string& name, const std::vector<std::string>& sameThing) {
    // Case-folded words from all other names of the same choice; each word of the name is compared
    // against these.
    std::vector<icu::UnicodeString> longer;
    for (const auto& text : sameThing) {
        for (auto& w : wordsOf(text)) longer.push_back(w.foldCase());
    }
    for (const icu::UnicodeString& word : wordsOf(name)) {
        std::string shown;
        word.toUTF8String(shown);
        if (word.endsWith(icu::UnicodeString("."))) return "\"" + shown + "\" ends in a point";
        int letters = 0, capitals = 0;
        for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
            const UChar32 c = word.char32At(i);
            if (u_isalpha(c)) ++letters;
            if (u_isUUppercase(c)) ++capitals;
        }
        // Needs at least two letters, so a single capital such as "A" is not flagged. Digits do
        // not count as letters, so "B12" has one letter and passes.
        if (letters >= 2 && capitals == letters) return "\"" + shown + "\" is all capitals";
        const icu::UnicodeString folded = icu::UnicodeString(word).foldCase();
        for (const auto& other : longer) {
            // The other word must be strictly longer, so a word equal to one elsewhere in the
            // tables is not flagged. For example, "Carbo" folds to "carbo", which starts
            // "carboidrati".
            if (other.length() > folded.length() && other.startsWith(folded)) {
                std::string full;
                other.toUTF8String(full);
                return "\"" + shown + "\" starts \"" + full + "\"";
            }
        }
    }
    // An empty result means no sign of shortening was found.
    return {};
}

}  // namespace

// The configuration list has room for whole names: it never shows a name shortened to fit a ring.
TEST_P(ConfigurationListNames, NameEachChoiceInFull) {
    // Per choice: the title its ring shows (energy: in kJ), then other names the tables give it.
    const std::map<std::string, std::vector<std::string>> otherNames = {
        {"carbs", {"carbsMany", "nCarbsWidget", "carbohydrates"}},
    };
    // Keyed by option identifier. The food lists are seeded here, and each ring state is added
    // below under its rawValue.
    std::map<std::string, std::vector<std::string>> sameThing = {
        {"Recent", {"recent"}},
        {"Favorites", {"favorites"}},
    };
    WidgetSettings inKilojoules;
    inKilojoules.energyUnit = EnergyUnit::kJ;
    for (OneCircleState state : OneCircleState::allCases()) {
        // operator[] creates the entry for each state. The ring title key goes first, so
        // texts.front() below is the ring's title. For Recent and Favorites the first key is their
        // own.
        std::vector<std::string>& names = sameThing[rawValue(state)];
        names.push_back(std::string(oneCircleRingTitleKey(state, inKilojoules)));
        if (auto other = otherNames.find(rawValue(state)); other != otherNames.end())
            names.insert(names.end(), other->second.begin(), other->second.end());
    }
    std::vector<std::pair<std::string, std::string>> options;
    // An option without an identifier becomes "", which has no entry, so the lookup below fails
    // for it.
    for (const auto& o : oneCircleTypeOptions()) options.emplace_back(o->identifier().value_or(""), o->displayString());
    for (const auto& o : foodListTypeOptions()) options.emplace_back(o->identifier().value_or(""), o->displayString());
    // One option per expected identifier: ring states plus the two food lists.
    ASSERT_EQ(options.size(), sameThing.size());
    for (const auto& [identifier, name] : options) {
        ASSERT_TRUE(sameThing.count(identifier)) << identifier;
        std::vector<std::string> texts;
        // The keys are looked up through the fixture's manager, in the language of this instance.
        for (const auto& key : sameThing.at(identifier)) texts.push_back(localizedString(key));
        EXPECT_FALSE(name.empty()) << identifier;
        EXPECT_EQ(shortening(name, texts), "") << identifier << ": " << name;
        // Never shorter than the ring's own title for the same choice.
        const auto length = [](const std::string& text) { return icu::UnicodeString::fromUTF8(text).countChar32(); };
        // Length is counted in code points, so names in non-Latin scripts compare by characters,
        // not UTF-8 bytes.
        EXPECT_GE(length(name), length(texts.front())) << identifier << ": " << name << " / " << texts.front();
    }
}

// One instance per app language, with '-' in the code replaced so it forms a valid test name.
INSTANTIATE_TEST_SUITE_P(AppLanguages, ConfigurationListNames,
                         ::testing::ValuesIn(in_app_language::appLanguageCodes()), in_app_language::testName);
