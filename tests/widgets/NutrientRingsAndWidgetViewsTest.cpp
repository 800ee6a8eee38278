// Nutrient rings, the four-circles, one-circle and food views and the entry views' framing, laid
// out with a font-free measurer; dumps under tests/widgets/expected/, links checked by area.
#include "widgets/EntryViews.h"
#include "widgets/FoodViews.h"
#include "widgets/FourCirclesViews.h"
#include "widgets/NutrientCircle.h"
#include "widgets/OneCircleView.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/widgets/WidgetDrawing.h"

using namespace ui;
using namespace widget_drawing;
using foundation::NSDate;

namespace {

// Also on the newest system version, which some tests change.
class WidgetViews : public WidgetDrawingTest {
protected:
    // Runs before every test in this fixture, so each one starts on version 17 even after another
    // test switched to 16; the base setup goes first so this version is set on top of it.
    void SetUp() override {
        WidgetDrawingTest::SetUp();
        widgetkit::setOperatingSystemVersion({17, 0});
    }
};

// Each size goes with its family in the draw calls below. Medium and large share the 364-point
// width and differ only in height.
const CGSize kSmall{170, 170}, kMedium{364, 170}, kLarge{364, 382};

NutrientData nutrient(NutrientType t, double value, double left, double eaten, std::optional<int64_t> pct = {}) {
    NutrientData n;
    n.type = t;
    n.value = value;
    n.leftValue = left;
    n.eatenValue = eaten;
    n.percentValue = pct;
    n.mealsPercents = {value * 0.3, value * 0.2, 0, value * 0.5, 0};
    return n;
}

// Carbs is the only nutrient past its goal: value 1.3 with leftValue -7.6. Calories is the only
// one without a percent. The others stay under 1.
FourCirclesWidgetData day() {
    FourCirclesWidgetData d;
    d.caloriesData = nutrient(NutrientType::calories, 0.8, 360, 1440);
    d.carbsData = nutrient(NutrientType::carbs, 1.3, -7.6, 32.6, 9);
    d.proteinData = nutrient(NutrientType::protein, 0.5, 45, 45, 13);
    d.fatData = nutrient(NutrientType::fat, 0.6, 52, 78, 49);
    d.settings.isCarbsPriority = true;
    return d;
}

}  // namespace

// Matching is exact: a capital letter, a leading blank or an empty string gives no state. Every
// case must survive a round trip through its raw value.
TEST_F(WidgetViews, OneCircleStateMatchesIdentifiersExactly) {
    EXPECT_EQ(OneCircleStateFromRawValue("water"), OneCircleState::water);
    EXPECT_EQ(OneCircleStateFromRawValue("fasting"), OneCircleState::fasting);
    for (const char* s : {"Carbs", " carbs", ""}) EXPECT_FALSE(OneCircleStateFromRawValue(s)) << s;
    for (OneCircleState st : OneCircleState::allCases()) EXPECT_EQ(OneCircleStateFromRawValue(rawValue(st)), st);
}

// Segments are {id, start, end} with cumulative ends. From shares 0.25, 0, 0.5 the zero share is
// skipped, so ids run 0, 1 and the second segment spans 0.25 to 0.75. All-zero shares give no
// segments.
TEST_F(WidgetViews, RingSegmentsOverloadAndTexts) {
    NutrientData n;
    n.mealsPercents = {0.25, 0, 0.5};
    EXPECT_EQ(circleSegments(n), (std::vector<CircleSegment>{{0, 0, 0.25}, {1, 0.25, 0.75}}));
    n.mealsPercents = {0, 0, 0, 0, 0};
    EXPECT_TRUE(circleSegments(n).empty());

    // With meal breakdown off, carbs at 1.3 draws a single segment to 1.3. The overload is the 0.3
    // past a full ring. A left value of -7.6 is shown rounded as "8 g" with "over".
    FourCirclesWidgetData d = day();
    JuskCircle carbs = nutrientCircle(d, NutrientType::carbs, NutrientRingSize::big);
    EXPECT_NEAR(carbs.circle.overloadPct, 0.3, 1e-12);
    EXPECT_EQ(carbs.circle.segments, (std::vector<CircleSegment>{{0, 0, 1.3}}));
    auto big = std::get<CircleSize::Big>(carbs.size.value());
    EXPECT_EQ(big.title, "Carbs");
    EXPECT_EQ(big.leftValue, "8 g");
    EXPECT_EQ(big.leftText, "over");
    EXPECT_EQ(big.percents, 9);
    EXPECT_EQ(big.percentsText, " of calories");

    // Value, not the sign of leftValue, decides over or left. At exactly 1.0 the overload is 0 and
    // the -12.6 shows as "13 g left", or "13g" in the small ring.
    d.carbsData.leftValue = -12.6;
    d.carbsData.value = 1.0;
    auto small = std::get<CircleSize::Small>(nutrientCircle(d, NutrientType::carbs, NutrientRingSize::small).size.value());
    EXPECT_EQ(small.valueText, "13g");
    JuskCircle exact = nutrientCircle(d, NutrientType::carbs, NutrientRingSize::big);
    EXPECT_EQ(exact.circle.overloadPct, 0);
    EXPECT_EQ(std::get<CircleSize::Big>(exact.size.value()).leftText, "left");
    EXPECT_EQ(std::get<CircleSize::Big>(exact.size.value()).leftValue, "13 g");

    // With breakdown on, protein at 0.5 has shares 0.15, 0.1, 0, 0.25 and 0.
    d.settings.isMealBreakdownOn = true;
    // Shares 0.15, 0.1, 0, 0.25, 0: three segments, the empty shares take no id.
    EXPECT_EQ(nutrientCircle(d, NutrientType::protein, NutrientRingSize::small).circle.segments.size(), 3u);
    // With breakdown off, a zero value still gives one empty segment from 0 to 0. Only all-zero
    // meal shares give none.
    d.settings.isMealBreakdownOn = false;
    d.fatData.value = 0;
    EXPECT_EQ(nutrientCircle(d, NutrientType::fat, NutrientRingSize::small).circle.segments,
              (std::vector<CircleSegment>{{0, 0, 0}}));

    // In kJ the title becomes "Energy" and the unit label changes, while the number 1440 stays the
    // same. Calories has no percent, so percents is 0 and its text is empty.
    d.settings.energyUnit = EnergyUnit::kJ;
    auto kj = std::get<CircleSize::Big>(nutrientCircle(d, NutrientType::calories, NutrientRingSize::big).size.value());
    EXPECT_EQ(kj.title, "Energy");
    EXPECT_EQ(kj.eatenValue, "1440 kJ");
    EXPECT_EQ(kj.percents, 0);
    EXPECT_EQ(kj.percentsText, "");
    // The medium ring shows the left value, 360, without a unit.
    auto medium = std::get<CircleSize::Medium>(nutrientCircle(d, NutrientType::calories, NutrientRingSize::medium).size.value());
    EXPECT_EQ(medium.valueText, "360");

    // Without data the ring is empty and the title blank, but the generic "eaten" and "left"
    // labels remain.
    auto placeholder = nutrientCircle(std::nullopt, NutrientType::fat, NutrientRingSize::big);
    EXPECT_TRUE(placeholder.circle.segments.empty());
    EXPECT_EQ(placeholder.circle.overloadPct, 0);
    auto p = std::get<CircleSize::Big>(placeholder.size.value());
    EXPECT_EQ(p.title, "");
    EXPECT_EQ(p.consumedText, "eaten");
    EXPECT_EQ(p.leftText, "left");
}

// Each case is drawn at all three families with their sizes. Turning carbs priority off changes
// only the order of the circles, which the dumps record.
TEST_F(WidgetViews, FourCirclesPlaceholdersAndOrders) {
    struct Case { const char* name; std::optional<FourCirclesWidgetData> data; };
    FourCirclesWidgetData fatFirst = day();
    fatFirst.settings.isCarbsPriority = false;
    const Case cases[] = {{"placeholder", std::nullopt}, {"carbs-priority", day()}, {"no-priority", fatFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDump(draw(fourCirclesEntryBody(c.data, 15, Color("LightBg")), WidgetFamily::systemSmall, kSmall),
                   std::string("four-circles-small-") + c.name);
        expectDump(draw(fourCirclesEntryBody(c.data, 15, Color("LightBg")), WidgetFamily::systemMedium, kMedium),
                   std::string("four-circles-medium-") + c.name);
        expectDump(draw(fourCirclesEntryBody(c.data, 15, Color("LightBg")), WidgetFamily::systemLarge, kLarge),
                   std::string("four-circles-large-") + c.name);
    }
    // The placeholder's block of lines keeps its 37 points and holds no link.
    EXPECT_TRUE(draw(fourCirclesEntryBody(std::nullopt, 15, Color("LightBg")), WidgetFamily::systemMedium, kMedium)
                    .links.empty());
}

// Each line is 16 high with 5 between lines, framed into a 300 by 37 block.
TEST_F(WidgetViews, FourCirclesLines) {
    auto lines = [](const FourCirclesWidgetData& d) {
        return draw(fourCirclesLines(d, 5, 16).frame(300, 37), WidgetFamily::systemMedium, {300, 37});
    };
    // With water on and no water data, the water line still shows "0 milliliters" and its link.
    FourCirclesWidgetData d = day();
    d.settings.isWaterWidgetOn = true;  // and no water data
    DisplayList waterOnly = lines(d);
    EXPECT_EQ(linkURLs(waterOnly), std::vector<std::string>{kScheme + "widget/water"});
    EXPECT_NE(std::find(texts(waterOnly).begin(), texts(waterOnly).end(), "0 milliliters"), texts(waterOnly).end());

    // The fast began an hour before the shown moment and ends 15 hours after it, a 16-hour goal.
    // It is running at kNow.
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-3600);
    f.endDate = kNow.dateByAddingTimeInterval(15 * 3600);
    f.goal = 16;
    d.fastingData = f;
    d.settings.isFastingWidgetOn = true;
    d.waterData = WaterData{-250, 2000};
    // Water comes before fasting, in both the links and the drawing.
    DisplayList both = lines(d);
    expectDump(both, "four-circles-lines-both");
    ASSERT_EQ(both.links.size(), 2u);
    EXPECT_EQ(both.links[0].url, kScheme + "widget/water");
    EXPECT_EQ(both.links[1].url, kScheme + "widget/fasting/");
    EXPECT_DOUBLE_EQ(both.links[1].rect.origin.y - both.links[0].rect.origin.y, 21);  // 16 high, 5 apart

    // A running fast shows nothing once its switch is off, so only the water link remains.
    d.settings.isFastingWidgetOn = false;  // fasting switch off during a fast
    EXPECT_EQ(linkURLs(lines(d)), std::vector<std::string>{kScheme + "widget/water"});
    d.settings.isFastingWidgetOn = true;
    d.settings.isWaterWidgetOn = false;
    DisplayList fastingOnly = lines(d);
    // Alone in the block, which is framed (centred) to its fixed height of 37.
    ASSERT_EQ(fastingOnly.links.size(), 1u);
    EXPECT_EQ(fastingOnly.links[0].url, kScheme + "widget/fasting/");
    // The 16-high line is centred in 37: (37 - 16) / 2 = 10.5.
    EXPECT_DOUBLE_EQ(fastingOnly.links[0].rect.origin.y, 10.5);
}

// The helper adds water and a running fast, so the water and fasting states have data to draw.
TEST_F(WidgetViews, OneCircleStates) {
    FourCirclesWidgetData d = day();
    addWaterAndRunningFast(d);

    struct Case { const char* name; std::optional<FourCirclesWidgetData> data; std::optional<std::string> id;
                  std::optional<std::string> url; };
    // "Water" fails the exact match, so it falls back like an unknown id and sets no widget URL.
    // Calories also sets no URL. Only water and fasting open their screens.
    const Case cases[] = {
        {"placeholder", std::nullopt, std::nullopt, std::nullopt},
        {"unknown-id", d, "Water", std::nullopt},
        {"calories", d, "calories", std::nullopt},
        {"water", d, "water", kScheme + "widget/water/open"},
        {"fasting", d, "fasting", kScheme + "widget/fasting/open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneCircleWidgetIntent intent;
        // Without an id the intent keeps no type, the same as the intent checked at the end.
        if (c.id) intent.setType(std::make_shared<OneCircleWidgetType>(*c.id, *c.id));
        DisplayList l = draw(oneCircleEntryBody(c.data, intent, 15), WidgetFamily::systemSmall, kSmall);
        expectDump(l, std::string("one-circle-") + c.name);
        EXPECT_EQ(l.widgetURL, c.url);
    }
    OneCircleWidgetIntent none;
    // An intent with no type falls back to the carbs state.
    EXPECT_EQ(oneCircleState(none), OneCircleState::carbs);
}

// Eight favorites. The first is the user's own recipe, the first two are recipes, and the second
// is over goal, so tinting and marks show in the large dump.
TEST_F(WidgetViews, FoodListsCappedTintedAndMarked) {
    FoodWidgetData data;
    for (int i = 1; i <= 8; ++i) {
        WidgetFood f;
        f.name = "Food " + std::to_string(i);
        f.info = std::to_string(i * 10) + " kcal";
        f.addingURL = kScheme + "widget/favorite/add/F-" + std::to_string(i);
        f.isMyRecipe = i == 1;
        f.isRecipe = i <= 2;
        f.isOverGoal = i == 2;
        data.favoriteFoods.push_back(f);
    }
    data.emojiPlaceholder = "🥑";

    // The large list keeps the first six foods and the small one the first three, in their
    // original order.
    FoodLargeView large(data, true);
    EXPECT_EQ(large.foods.size(), 6u);
    EXPECT_EQ(large.title, "Favorites");
    FoodSmallView small(data, true);
    EXPECT_EQ(small.foods.size(), 3u);
    EXPECT_EQ(small.foods[2].name, "Food 3");

    DisplayList l = draw(large, WidgetFamily::systemLarge, kLarge);
    expectDump(l, "food-large-favorites");
    // Search, barcode and quick-food links come first, then one add link per shown food: 3 + 6 =
    // 9.
    std::vector<std::string> urls = linkURLs(l);
    EXPECT_EQ(urls[0], kScheme + "widget/search/open");
    EXPECT_EQ(urls[1], kScheme + "widget/barcode/open");
    EXPECT_EQ(urls[2], kScheme + "widget/quickFood/open");
    EXPECT_EQ(urls[3], kScheme + "widget/favorite/add/F-1");
    EXPECT_EQ(urls.size(), 9u);
    expectDump(draw(small, WidgetFamily::systemMedium, kMedium), "food-medium-favorites");

    // The recent list is shown only for "Recent"; empty, it shows the note with the emoji.
    FoodListTypeIntent recent;
    // The type id must be exactly "Recent". Lowercase "recent" counts as favorites.
    recent.setType(std::make_shared<FoodListType>("Recent", "Recent"));
    FoodListTypeIntent lower;
    lower.setType(std::make_shared<FoodListType>("recent", "recent"));
    EXPECT_FALSE(isFavoritesList(recent));
    EXPECT_TRUE(isFavoritesList(lower));
    // The data holds no recent foods, so the list is empty. The last six bytes are two newlines
    // and the four-byte UTF-8 avocado.
    FoodLargeView emptyRecent(data, false);
    EXPECT_TRUE(emptyRecent.foods.empty());
    EXPECT_EQ(emptyRecent.title, "Recent");
    EXPECT_EQ(emptyRecent.emptyText.substr(emptyRecent.emptyText.size() - 6), "\n\n🥑");
    expectDump(draw(foodEntryBody(data, recent, 0, Color("LightBg")), WidgetFamily::systemMedium, kMedium),
               "food-medium-recent-empty");
    // Without data the note stands alone: no blank lines, no emoji.
    EXPECT_EQ(FoodSmallView(std::nullopt, true).emptyText, localizedString("favoriteFoodNote"));
    // With no data the recent note is likewise the bare localized string.
    EXPECT_EQ(FoodLargeView(std::nullopt, false).emptyText, localizedString("recentFoodsNote"));
}

// Each entry body draws nothing for a family it does not support.
TEST_F(WidgetViews, FramingByFamilyAndSystemVersion) {
    // Unsupported families draw nothing.
    EXPECT_TRUE(draw(fourCirclesEntryBody(day(), 15, Color("LightBg")), WidgetFamily::accessoryCircular, kSmall)
                    .commands.empty());
    // Fasting has no large layout.
    EXPECT_TRUE(draw(fastingEntryBody(kNow, day(), 15, Color("LightBg")), WidgetFamily::systemLarge, kLarge)
                    .commands.empty());
    // Food has no small layout.
    EXPECT_TRUE(draw(foodEntryBody(std::nullopt, FoodListTypeIntent(), 0, Color("LightBg")), WidgetFamily::systemSmall,
                     kSmall)
                    .commands.empty());
    // Before iOS 17 the background lies behind the padded view; from 17 on it is the container's.
    widgetkit::setOperatingSystemVersion({16, 0});
    // The same water entry dumped on each side of version 17. The version is set back to 17
    // afterwards.
    expectDump(draw(waterEntryBody(std::nullopt, 15, Color("LightBg")), WidgetFamily::systemSmall, kSmall),
               "water-entry-ios16");
    widgetkit::setOperatingSystemVersion({17, 0});
    expectDump(draw(waterEntryBody(std::nullopt, 15, Color("LightBg")), WidgetFamily::systemSmall, kSmall),
               "water-entry-ios17");
}
