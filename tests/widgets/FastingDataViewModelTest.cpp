#include "widgets/FastingDataViewModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Observers hear of every change before it happens, once per set, for as long as they subscribe.
TEST(FastingDataViewModel, EveryPropertyTellsObserversBeforeItChanges) {
    FastingDataViewModel model;
    std::vector<std::string> seenTitles;
    int notifications = 0;
    auto subscription = model.objectWillChange().sink([&] {
        ++notifications;
        seenTitles.push_back(model.title());
    });

    const std::vector<std::function<void()>> setters = {
        [&] { model.setRemainingHoursValue("3"); },  [&] { model.setHoursUnit("h"); },
        [&] { model.setRemainingMinutesValue("25"); }, [&] { model.setMinutesUnit("min"); },
        [&] { model.setElapsedFormattedTime("12:35"); }, [&] { model.setProgress(0.78); },
        [&] { model.setColor(ui::Color("Fasting")); },   [&] { model.setTimeSubtitle("Remaining"); },
        [&] { model.setTitle("Fasting"); },              [&] { model.setTextColor(ui::Color("Text")); },
    };
    for (const auto& set : setters) set();
    EXPECT_EQ(notifications, 10);
    // The observer told of the title change still read the old title.
    EXPECT_EQ(seenTitles[8], "");
    EXPECT_EQ(model.title(), "Fasting");
    EXPECT_EQ(model.remainingHoursValue(), "3");
    EXPECT_EQ(model.hoursUnit(), "h");
    EXPECT_EQ(model.remainingMinutesValue(), "25");
    EXPECT_EQ(model.minutesUnit(), "min");
    EXPECT_EQ(model.elapsedFormattedTime(), "12:35");
    EXPECT_EQ(model.progress(), 0.78);
    EXPECT_EQ(model.color(), ui::Color("Fasting"));
    EXPECT_EQ(model.timeSubtitle(), "Remaining");
    EXPECT_EQ(model.textColor(), ui::Color("Text"));

    subscription.cancel();
    model.setTitle("Feeding");
    EXPECT_EQ(notifications, 10);
    EXPECT_EQ(model.title(), "Feeding");
}
