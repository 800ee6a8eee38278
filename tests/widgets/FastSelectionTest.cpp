// Which fast the widgets show, over containers the host app wrote (now: 12:00 UTC).
#include "ExtensionHarness.h"

namespace {

using harness::json;

// Fixture whose helper feeds the extension a store holding only the given fasts and hands back
// what the widgets would be sent.
class FastSelectionTest : public harness::ExtensionTest {
protected:
    // It replaces the JuskFasting entry of the harness's base description with the given array and
    // returns only the fastingData field of the resulting snapshot, which is null when no fast can
    // be shown.
    json fastingData(const json& fasts) {
        auto d = harness::baseDescription();
        d["store"]["JuskFasting"] = fasts;
        return snapshotData(d)["fastingData"];
    }
};

// A fast record with every attribute the widgets need; `changes` are merged in (null removes).
json fast(const char* uuid, const char* start, const char* end, bool ended, bool trackingEnded, int goal = 16,
          json changes = json::object()) {
    // The offsets are fixed at 1 and 2 so a test can tell whether a shown date came from the
    // fast's start or its end.
    json f = {{"uuid", uuid},          {"startDate", start}, {"endDate", end},      {"fastGoal", goal},
              {"fastType", 1},         {"isFastEnded", ended}, {"isFastTrackingEnded", trackingEnded},
              {"startDateOffset", 1},  {"endDateOffset", 2}};
    // A null value in changes removes the key, which is how the tests make a record unusable. Any
    // other value adds or overwrites the key.
    for (auto& [k, v] : changes.items()) {
        if (v.is_null()) f.erase(k); else f[k] = v;
    }
    return f;
}

// B is last in the store, so it is shown even though A starts later. B's start, its end and its
// goal of 20 all come through unchanged.
TEST_F(FastSelectionTest, TheOpenFastTheStoreReturnsLastIsShown) {
    auto f = fastingData(json::array({fast("A", "today 06:00", "today 22:00", false, false),
                                      fast("B", "today-1 20:00", "today 16:00", false, false, 20)}));
    EXPECT_EQ(f["startDate"], "2026-12-13T20:00:00Z");
    EXPECT_EQ(f["endDate"], "2026-12-14T16:00:00Z");
    EXPECT_EQ(f["goal"], 20);
    EXPECT_EQ(f["isEnded"], false);
    EXPECT_EQ(f["isFeeding"], false);
    EXPECT_EQ(f["startOffset"], 1);
    EXPECT_EQ(f["endOffset"], 2);
    EXPECT_EQ(f["percent"], 0);
}

// B has no endDate, so the last open fast cannot be used. C began yesterday, so A, starting at
// 06:00, is the fast that gets picked.
TEST_F(FastSelectionTest, AnUnusableLastOpenFastSendsTheChoiceToTodaysFasts) {
    auto f = fastingData(json::array({fast("A", "today 06:00", "today 22:00", false, false),
                                      fast("B", "today 07:00", "", false, false, 16, {{"endDate", nullptr}}),
                                      fast("C", "today-1 18:00", "today 10:00", true, true)}));
    // A is still open, but found among today's fasts it starts latest and is shown as ended.
    EXPECT_EQ(f["startDate"], "2026-12-14T06:00:00Z");
    EXPECT_EQ(f["endDate"], "2026-12-14T22:00:00Z");
    EXPECT_EQ(f["isEnded"], true);
    EXPECT_EQ(f["isFeeding"], false);
    // The goal comes out 0, not A's 16, as in the finished-fast case below where tracking has
    // ended.
    EXPECT_EQ(f["goal"], 0);
}

// Each case checks only the fields it lists, on top of the zero percents that every case checks.
TEST_F(FastSelectionTest, FinishedFasts) {
    struct Case {
        const char* what;
        json fasts;
        json expected;  // fields of the fasting data
    };
    // The feeding window starts at the fast's end and lasts 24 minus the goal. For goal 16 that is
    // 8 hours, so 10:00 to 18:00. For goal 24 it is 0 hours, so the start and end match. For goal
    // 30 it is -6 hours, so the window runs from 04:00 back to 22:00 the previous day.
    const std::vector<Case> cases = {
        {"ended today with tracking on: the feeding window after it",
         json::array({fast("A", "today-1 18:00", "today 10:00", true, false)}),
         {{"startDate", "2026-12-14T10:00:00Z"}, {"endDate", "2026-12-14T18:00:00Z"}, {"startOffset", 2},
          {"endOffset", 2}, {"isEnded", true}, {"isFeeding", true}, {"goal", 8}}},
        {"ended today with tracking ended: the fast itself, ended",
         json::array({fast("A", "today-1 18:00", "today 10:00", true, true)}),
         {{"startDate", "2026-12-13T18:00:00Z"}, {"endDate", "2026-12-14T10:00:00Z"}, {"startOffset", 1},
          {"endOffset", 2}, {"isEnded", true}, {"isFeeding", false}, {"goal", 0}}},
        {"goal 24: a window of length 0", json::array({fast("A", "today-1 10:00", "today 10:00", true, false, 24)}),
         {{"startDate", "2026-12-14T10:00:00Z"}, {"endDate", "2026-12-14T10:00:00Z"}, {"goal", 0}}},
        {"goal 30: a window ending before it starts",
         json::array({fast("A", "today-2 22:00", "today 04:00", true, false, 30)}),
         {{"startDate", "2026-12-14T04:00:00Z"}, {"endDate", "2026-12-13T22:00:00Z"}, {"goal", -6}}},
        {"the latest-starting of today's fasts, whatever the store order",
         json::array({fast("late", "today 14:00", "today 20:00", true, true),
                      fast("early", "today 06:00", "today 09:00", true, true)}),
         {{"startDate", "2026-12-14T14:00:00Z"}}},
        {"today's fasts unusable: the last one before today",
         json::array({fast("bad", "today 06:00", "today 09:00", true, true, 16, {{"fastType", nullptr}}),
                      fast("old", "today-3 20:00", "today-2 12:00", true, true)}),
         {{"startDate", "2026-12-11T20:00:00Z"}, {"isEnded", true}}},
    };
    for (const auto& c : cases) {
        auto f = fastingData(c.fasts);
        // ASSERT stops the whole test at the first null, so later cases do not run after a
        // failure.
        ASSERT_FALSE(f.is_null()) << c.what;
        for (auto& [k, v] : c.expected.items()) EXPECT_EQ(f[k], v) << c.what << ": " << k;
        EXPECT_EQ(f["percent"], 0) << c.what;
        EXPECT_EQ(f["absolutePercent"], 0) << c.what;
    }
}

// An empty store gives null. So does a lone finished fast that lacks only its uuid, even though
// nothing else competes with it.
TEST_F(FastSelectionTest, NoFastAnywhere) {
    EXPECT_TRUE(fastingData(json::array()).is_null());
    // A fast missing one attribute cannot be shown either.
    EXPECT_TRUE(
        fastingData(json::array({fast("A", "today-3 20:00", "today-2 12:00", true, true, 16, {{"uuid", nullptr}})})).is_null());
}

}  // namespace
