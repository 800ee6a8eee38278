/*
 * Checks WidgetFood, a widget row made of a name, an info text, three flags and a link. It covers
 * the default link that opens the search, that equality and hashing take the link into account,
 * and that the JSON form round-trips and rejects a missing key or a bad link. It also covers which
 * texts urlWithString accepts as links.
 */
#include "widgetdata/FoodWidgetData.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

const std::string kScheme = HOST_APP_URL_SCHEME;

TEST(WidgetFoodTest, ARowWithoutALinkOpensTheSearch) {
    WidgetFood food{"Egg", "2g Net carbs / egg"};
    EXPECT_EQ(food.addingURL, kScheme + "://widget/search/open");
    EXPECT_TRUE(urlWithString(food.addingURL));
}

TEST(WidgetFoodTest, RowsDifferingOnlyInTheirLinkAreDifferent) {
    WidgetFood a{"Egg", "info", false, false, false, kScheme + "://widget/recent/add/A"};
    WidgetFood b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<WidgetFood>{}(a), std::hash<WidgetFood>{}(b));
    b.addingURL = kScheme + "://widget/recent/add/B";
    EXPECT_NE(a, b);
    std::unordered_set<WidgetFood> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(WidgetFoodTest, KeyedFormRoundTripsAndNeedsAllSixKeys) {
    WidgetFood food{"Bacon", "12g Net carbs / slice cooked", true, false, true, kScheme + "://widget/favorite/add/X-1"};
    // Parsing the dumped text tests the form as it is written out, not only the in-memory object.
    auto j = nlohmann::json::parse(toJSON(food).dump());
    EXPECT_EQ(widgetFoodFromJSON(j), food);
    for (const char* key : {"name", "info", "isOverGoal", "isRecipe", "isMyRecipe", "addingURL"}) {
        auto missing = j;
        missing.erase(key);
        EXPECT_FALSE(widgetFoodFromJSON(missing)) << key;
    }
    auto badLink = j;
    badLink["addingURL"] = "not a link";
    EXPECT_FALSE(widgetFoodFromJSON(badLink));
}

TEST(WidgetFoodTest, URLTexts) {
    struct Case { std::string text; bool valid; };
    // Accepted: an empty last segment and well-formed percent escapes. Rejected: spaces, quotes,
    // malformed escapes such as %zz or %2, raw non-ASCII bytes, and a scheme that is missing or
    // starts with a digit.
    const Case cases[] = {
        {kScheme + "://widget/recent/add/", true},
        {kScheme + "://widget/recent/add/5F1A-22", true},
        {kScheme + "://widget/recent/add/a%20b", true},
        {kScheme + "://widget/recent/add/a b", false},
        {kScheme + "://widget/recent/add/\"x\"", false},
        {kScheme + "://widget/recent/add/%zz", false},
        {kScheme + "://widget/recent/add/%2", false},
        {kScheme + "://widget/recent/add/\xC3\xA9", false},
        {"://widget", false},
        {"1abc://x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(urlWithString(c.text).has_value(), c.valid) << c.text;
}

}  // namespace
