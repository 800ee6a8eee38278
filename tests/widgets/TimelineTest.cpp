// The providers' timelines through the real command line (now: 12:00 UTC unless a case says).
#include "ExtensionHarness.h"

#include "platform/foundation/NSDate.h"

namespace {

using harness::json;

// Each helper seeds a fresh container from a description holding at most one fast, then runs the
// timeline verb at the same moment the container was seeded for.
class TimelineTest : public harness::ExtensionTest {
protected:
    // Fills in the fields every case shares and makes the fast the store's only fasting record, so
    // a timeline depends on its dates and flags alone.
    json withFast(json fast) {
        auto d = harness::baseDescription();
        // update overwrites these keys even when the caller set them, while the two checks below
        // keep a caller's own isFastTrackingEnded and fastGoal.
        fast.update({{"uuid", "X-1"}, {"fastType", 1}, {"startDateOffset", 0}, {"endDateOffset", 0}});
        if (!fast.contains("isFastTrackingEnded")) fast["isFastTrackingEnded"] = false;
        if (!fast.contains("fastGoal")) fast["fastGoal"] = 16;
        d["store"]["JuskFasting"] = json::array({fast});
        return d;
    }
    // The verb goes first so callers pass only options; a non-zero status is reported, but the
    // body is still returned.
    json timeline(const json& description, std::vector<std::string> args, const std::string& now = harness::kNow) {
        args.insert(args.begin(), "timeline");
        auto a = ask(seed(description, now), args, now);
        EXPECT_EQ(a.status, 0) << a.err;
        return a.body();
    }
    // A fast not ended by its flags, with dates written relative to the seeded day.
    static json open(const char* start, const char* end) {
        return {{"startDate", start}, {"endDate", end}, {"isFastEnded", false}};
    }
};

// Adds whole minutes as seconds: with now at 12:00 UTC, minutesAfter(now, 3) gives 12:03:00Z, the
// date of entry 3.
std::string minutesAfter(const std::string& iso, int minutes) {
    auto d = *foundation::NSDate::fromISO8601(iso);
    return d.dateByAddingTimeInterval(60.0 * minutes).iso8601();
}

TEST_F(TimelineTest, PerMinuteEntriesUntilTheFastEnds) {
    struct Case {
        const char* what;
        json fast;
        int perMinute;        // entries at now, now + 1 min, ...
        const char* endEntry; // the extra entry at the end, if any
        const char* reload;
    };
    // Per-minute entries stop at the fast's end or after 30, whichever comes first, and the reload
    // falls on the last of them. A fast ending at 12:10 gives 12:00 to 12:09 and a reload at
    // 12:09; one ending at 14:00 gives 12:00 to 12:29 and a reload at 12:29. A fast already over
    // gets one entry and a reload at the next midnight; the feeding window's end entry comes 8
    // hours after the fast's 10:00 end.
    const std::vector<Case> cases = {
        {"ends in 10 minutes", open("today 02:00", "today 12:10"), 10, "2026-12-14T12:10:00Z", "2026-12-14T12:09:00Z"},
        {"ends in 2 hours", open("today 02:00", "today 14:00"), 30, "2026-12-14T14:00:00Z", "2026-12-14T12:29:00Z"},
        {"ends in 30 seconds", open("today 02:00", "today 12:00:30"), 1, "2026-12-14T12:00:30Z", "2026-12-14T12:00:00Z"},
        {"ends exactly now", open("today 02:00", "today 12:00"), 1, nullptr, "2026-12-15T00:00:00Z"},
        {"running past its planned end", open("today 03:00", "today 11:00"), 1, nullptr, "2026-12-15T00:00:00Z"},
        {"ended and shown as such",
         {{"startDate", "today 01:00"}, {"endDate", "today 09:00"}, {"isFastEnded", true}, {"isFastTrackingEnded", true}},
         1, nullptr, "2026-12-15T00:00:00Z"},
        {"feeding window after a fast", {{"startDate", "today-1 18:00"}, {"endDate", "today 10:00"}, {"isFastEnded", true}},
         30, "2026-12-14T18:00:00Z", "2026-12-14T12:29:00Z"},
    };
    for (const auto& c : cases) {
        // Both widgets that show a fast are held to the same timeline.
        for (const char* kind : {"FourCirclesWidget", "FastingWidget"}) {
            auto t = timeline(withFast(c.fast), {"--kind", kind});
            const auto& entries = t["entries"];
            // The end entry, when a case has one, follows the per-minute run: 10 plus 1 gives 11
            // entries for the fast ending at 12:10.
            ASSERT_EQ(entries.size(), static_cast<size_t>(c.perMinute + (c.endEntry ? 1 : 0))) << c.what << " " << kind;
            for (int i = 0; i < c.perMinute; ++i) {
                EXPECT_EQ(entries[i]["date"], minutesAfter(harness::kNow, i)) << c.what;
                // Per-minute entries carry their own date in the data, unlike the single-entry
                // timelines below, whose data date is null.
                EXPECT_EQ(entries[i]["data"]["date"], entries[i]["date"]) << c.what;
            }
            if (c.endEntry) {
                EXPECT_EQ(entries.back()["date"], c.endEntry) << c.what;
                EXPECT_EQ(entries.back()["data"]["fastingData"]["percent"], 1) << c.what;
            }
            EXPECT_EQ(t["policy"], json({{"type", "after"}, {"date", c.reload}})) << c.what << " " << kind;
        }
    }
}

TEST_F(TimelineTest, EachEntryShowsTheProgressOfItsMinute) {
    // 02:00 to 12:10 is 610 minutes; a fast past its end reads 1 and above 1 without the limit.
    auto t = timeline(withFast(open("today 02:00", "today 12:10")), {"--kind", "FourCirclesWidget"});
    for (int i = 0; i < 10; ++i) {
        auto f = t["entries"][i]["data"]["fastingData"];
        // Entry i falls at 12:00 plus i minutes, which is 600 plus i minutes into the 610-minute
        // fast: entry 0 reads 600/610, about 0.984.
        EXPECT_NEAR(f["percent"].get<double>(), (600.0 + i) / 610.0, 1e-12) << i;
        EXPECT_EQ(f["percent"], f["absolutePercent"]) << i;
    }
    // From 04:00 to 11:00 is 7 hours, and 8 have passed by 12:00, so absolutePercent is 8/7 while
    // percent is held at 1.
    auto past = timeline(withFast(open("today 04:00", "today 11:00")), {"--kind", "FastingWidget"});
    EXPECT_EQ(past["entries"][0]["data"]["fastingData"]["percent"], 1);
    EXPECT_NEAR(past["entries"][0]["data"]["fastingData"]["absolutePercent"].get<double>(), 8.0 / 7.0, 1e-12);
    // A fast that begins after an entry's date has made no progress at that entry.
    auto later = timeline(withFast(open("today 12:05", "today 13:00")), {"--kind", "FastingWidget"});
    // Entries 0 to 5 fall at 12:00 to 12:05, none after the 12:05 start; entry 6 at 12:06 is the
    // first with progress.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(later["entries"][i]["data"]["fastingData"]["percent"], 0) << i;
    EXPECT_GT(later["entries"][6]["data"]["fastingData"]["percent"].get<double>(), 0);
}

TEST_F(TimelineTest, NextMidnightComesBeforeTheLastMinute) {
    // At 23:50 the fast still has over 8 hours to run, so the timeline holds the full 30 minutes
    // plus the end entry: 31 entries.
    auto t = timeline(withFast(open("today 20:00", "today+1 08:00")), {"--kind", "FourCirclesWidget"},
                      "2026-12-14T23:50:00Z");
    EXPECT_EQ(t["entries"].size(), 31u);
    // Entry 29 is 23:50 plus 29 minutes, past midnight, yet the reload is set at midnight, the
    // earlier of the two.
    EXPECT_EQ(t["entries"][29]["date"], "2026-12-15T00:19:00Z");
    EXPECT_EQ(t["policy"], json({{"type", "after"}, {"date", "2026-12-15T00:00:00Z"}}));
}

TEST_F(TimelineTest, WithoutAFast) {
    auto d = harness::baseDescription();
    auto fasting = timeline(d, {"--kind", "FastingWidget"});
    ASSERT_EQ(fasting["entries"].size(), 1u);
    EXPECT_EQ(fasting["entries"][0]["date"], harness::kNow);
    // With no fast, the fasting widget has nothing to show and never reloads, while the four
    // circles still draw a day and reload at midnight.
    EXPECT_TRUE(fasting["entries"][0]["data"].is_null());
    EXPECT_EQ(fasting["policy"], json({{"type", "never"}}));

    auto four = timeline(d, {"--kind", "FourCirclesWidget", "--family", "large"});
    ASSERT_EQ(four["entries"].size(), 1u);
    EXPECT_FALSE(four["entries"][0]["data"].is_null());
    EXPECT_TRUE(four["entries"][0]["data"]["date"].is_null());
    EXPECT_EQ(four["policy"], json({{"type", "after"}, {"date", "2026-12-15T00:00:00Z"}}));
}

TEST_F(TimelineTest, OneCircleGoesPerMinuteOnlyWhenConfiguredForFasting) {
    auto running = withFast(open("today 02:00", "today 14:00"));
    struct Case { std::optional<std::string> intent; bool hasFast; size_t entries; };
    // Only the exact identifier "fasting" with a running fast gives per-minute entries, 30 plus
    // the 14:00 end entry; "Fasting" is treated like any other choice.
    const Case cases[] = {{"fasting", true, 31}, {"water", true, 1}, {std::nullopt, true, 1},
                          {"Fasting", true, 1}, {"fasting", false, 1}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--kind", "OneCircleWidget"};
        if (c.intent) args.insert(args.end(), {"--intent", *c.intent});
        auto t = timeline(c.hasFast ? running : harness::baseDescription(), args);
        ASSERT_EQ(t["entries"].size(), c.entries) << c.intent.value_or("unset");
        for (const auto& e : t["entries"]) {
            if (c.intent) {
                // The configuration echoes the identifier as given, even when no option matches
                // it.
                EXPECT_EQ(e["configuration"]["type"]["identifier"], *c.intent);
            } else {
                EXPECT_TRUE(e["configuration"]["type"].is_null());
            }
        }
        if (c.entries == 1) {
            EXPECT_FALSE(t["entries"][0]["data"].is_null());
            EXPECT_TRUE(t["entries"][0]["data"]["date"].is_null());
            EXPECT_EQ(t["policy"], json({{"type", "after"}, {"date", "2026-12-15T00:00:00Z"}}));
        }
    }
    // A known option comes back with its display string.
    auto t = timeline(running, {"--kind", "OneCircleWidget", "--intent", "calories"});
    EXPECT_FALSE(t["entries"][0]["configuration"]["type"]["displayString"].get<std::string>().empty());
}

TEST_F(TimelineTest, WaterAndFoodAlwaysAnswerOneEntryUntilMidnight) {
    auto running = withFast(open("today 02:00", "today 14:00"));
    for (std::vector<std::string> args : {std::vector<std::string>{"--kind", "WaterWidget"},
                                          {"--kind", "Food Widget"}, {"--kind", "Food Widget", "--intent", "Recent"}}) {
        auto t = timeline(running, args);
        ASSERT_EQ(t["entries"].size(), 1u) << args[1];
        EXPECT_FALSE(t["entries"][0]["data"].is_null()) << args[1];
        EXPECT_EQ(t["policy"], json({{"type", "after"}, {"date", "2026-12-15T00:00:00Z"}})) << args[1];
    }
}

TEST_F(TimelineTest, SnapshotsAndPlaceholders) {
    auto container = seed(withFast(open("today 02:00", "today 14:00")));
    auto snap = ask(container, {"snapshot", "--kind", "FastingWidget"}).body()["entry"];
    EXPECT_EQ(snap["date"], harness::kNow);
    EXPECT_TRUE(snap["data"]["date"].is_null());
    EXPECT_EQ(snap["data"]["fastingData"]["percent"], 0);  // as the store computed it, not re-dated

    for (const char* kind : {"FourCirclesWidget", "OneCircleWidget", "WaterWidget", "FastingWidget"}) {
        auto p = ask(container, {"placeholder", "--kind", kind}).body()["entry"];
        EXPECT_EQ(p["date"], harness::kNow) << kind;
        EXPECT_TRUE(p["data"].is_null()) << kind;
    }
    auto one = ask(container, {"placeholder", "--kind", "OneCircleWidget", "--intent", "water"}).body()["entry"];
    EXPECT_TRUE(one["configuration"]["type"].is_null());  // a new, empty intent

    auto food = ask(container, {"placeholder", "--kind", "Food Widget"}).body()["entry"];
    const auto& rows = food["data"]["recentFoods"];
    // The food placeholder fills both lists with the same five rows, and each row opens the search
    // rather than adding the food.
    EXPECT_EQ(food["data"]["favoriteFoods"], rows);
    EXPECT_TRUE(food["data"]["emojiPlaceholder"].is_null());
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r["name"]);
        EXPECT_EQ(r["addingURL"], std::string(HOST_APP_URL_SCHEME) + "://widget/search/open");
        EXPECT_EQ(r["isOverGoal"], r["name"] == "Bread");
        EXPECT_EQ(r["isMyRecipe"], r["name"] == "Chicken");
        EXPECT_EQ(r["isRecipe"], false);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Egg", "Bread", "Avocado", "Chicken", "Bacon"}));
}

}  // namespace
