/*
 * Checks FourCirclesWidgetData::withDate, which returns a copy stamped with a new date. When the
 * copy holds a fast, its percent and absolutePercent are worked out again for that date. Also
 * checks the field names, null values and key order of the snapshot's JSON form. The fast helper
 * fills both progress fields with 0.77, so any value withDate leaves untouched stands out.
 */
#include "widgetdata/FourCirclesWidgetData.h"

#include <gtest/gtest.h>

namespace {

using foundation::NSDate;

NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

// Only the calories value is set, so comparing the result with this snapshot catches any other
// field that withDate changes.
FourCirclesWidgetData snapshotWith(std::optional<FastingData> fasting) {
    FourCirclesWidgetData s;
    s.caloriesData.value = 0.4;
    s.fastingData = fasting;
    return s;
}

FastingData fast(const char* start, const char* end, bool ended, bool feeding) {
    FastingData f;
    f.startDate = at(start);
    f.endDate = at(end);
    f.isEnded = ended;
    f.isFeeding = feeding;
    f.goal = 16;
    f.percent = 0.77;  // whatever the store left there is replaced
    f.absolutePercent = 0.77;
    return f;
}

TEST(FourCirclesWidgetDataTest, RedatingWithoutAFastOnlySetsTheDate) {
    auto s = snapshotWith(std::nullopt);
    auto d = at("2026-12-14T16:00:00Z");
    auto r = FourCirclesWidgetData::withDate(s, d);
    EXPECT_EQ(r.date, d);
    // Once the new date is cleared, the rest must equal the input.
    r.date.reset();
    EXPECT_EQ(r, s);
}

TEST(FourCirclesWidgetDataTest, RedatingRecomputesTheFastingProgress) {
    struct Case {
        const char* what;
        FastingData fasting;
        const char* date;
        double percent;
        double absolutePercent;
    };
    const auto running = fast("2026-12-14T08:00:00Z", "2026-12-15T00:00:00Z", false, false);
    // The running fast lasts 16 hours, from 08:00 to 00:00 UTC. At 16:00, 8 of 16 hours have
    // passed, giving 0.5. At 04:00 the next day, 20 of 16 hours give 1.25 absolute, while percent
    // stops at 1. For the feeding window, 2 of 8 hours give 0.25. An ended fast that is not a
    // feeding window reads 0, and so does a window of zero or negative length.
    const Case cases[] = {
        {"halfway", running, "2026-12-14T16:00:00Z", 0.5, 0.5},
        {"at the start", running, "2026-12-14T08:00:00Z", 0, 0},
        {"before the start", running, "2026-12-14T07:59:00Z", 0, 0},
        {"past the planned end", running, "2026-12-15T04:00:00Z", 1, 1.25},
        {"ended fast shown as such", fast("2026-12-14T08:00:00Z", "2026-12-15T00:00:00Z", true, false),
         "2026-12-14T16:00:00Z", 0, 0},
        {"feeding window", fast("2026-12-14T10:00:00Z", "2026-12-14T18:00:00Z", true, true), "2026-12-14T12:00:00Z",
         0.25, 0.25},
        {"end equals start", fast("2026-12-14T10:00:00Z", "2026-12-14T10:00:00Z", true, true),
         "2026-12-14T12:00:00Z", 0, 0},
        {"end before start", fast("2026-12-14T10:00:00Z", "2026-12-14T04:00:00Z", true, true),
         "2026-12-14T12:00:00Z", 0, 0},
    };
    for (const auto& c : cases) {
        auto s = snapshotWith(c.fasting);
        auto r = FourCirclesWidgetData::withDate(s, at(c.date));
        ASSERT_TRUE(r.fastingData) << c.what;
        EXPECT_DOUBLE_EQ(r.fastingData->percent, c.percent) << c.what;
        EXPECT_DOUBLE_EQ(r.fastingData->absolutePercent, c.absolutePercent) << c.what;
        EXPECT_EQ(r.fastingData->startDate, c.fasting.startDate) << c.what;
        EXPECT_EQ(r.fastingData->goal, c.fasting.goal) << c.what;
        // The original is a value and stays as it was.
        EXPECT_DOUBLE_EQ(s.fastingData->percent, 0.77) << c.what;
    }
}

TEST(FourCirclesWidgetDataTest, JSONUsesTheRecordsFieldNames) {
    auto s = snapshotWith(fast("2026-12-14T08:00:00Z", "2026-12-15T00:00:00Z", false, false));
    s.caloriesData.mealsPercents = {0.1, 0, 0.3, 0, 0};
    s.caloriesData.percentValue = 0;
    s.settings.lastWaterServing = WaterPortion::large;
    s.settings.languageCode = "de";
    s.fastingData->startOffset = 5.5f;
    // withDate supplies both the date and the recomputed percent of 0.5 checked below.
    auto j = toJSON(FourCirclesWidgetData::withDate(s, at("2026-12-14T16:00:00Z")));
    EXPECT_EQ(j["date"], "2026-12-14T16:00:00Z");
    EXPECT_EQ(j["waterData"], nullptr);
    EXPECT_EQ(j["caloriesData"]["type"], "calories");
    EXPECT_EQ(j["caloriesData"]["mealsPercents"].size(), 5u);
    EXPECT_EQ(j["caloriesData"]["percentValue"], 0);
    // percentValue is optional: set to 0 on calories it is written as 0, while left unset on
    // protein it is written as null, just like the unset waterData.
    EXPECT_EQ(j["proteinData"]["percentValue"], nullptr);
    EXPECT_EQ(j["settings"]["lastWaterServing"], "large");
    EXPECT_EQ(j["settings"]["languageCode"], "de");
    EXPECT_EQ(j["fastingData"]["startDate"], "2026-12-14T08:00:00Z");
    EXPECT_EQ(j["fastingData"]["startOffset"], 5.5);
    EXPECT_EQ(j["fastingData"]["percent"], 0.5);
    // The expected key order is not alphabetical, so this passes only if toJSON keeps the order in
    // which it wrote the keys.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"settings", "caloriesData", "proteinData", "carbsData", "fatData",
                                              "waterData", "fastingData", "date"}));
}

}  // namespace
