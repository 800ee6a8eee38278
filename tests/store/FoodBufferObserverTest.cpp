#include "store/FoodBufferObserver.h"

#include <gtest/gtest.h>

#include <string>

TEST(FoodBufferObserver, KeepsHandlersAndForgetsAGoneObserver) {
    std::string calls;
    auto screen = std::make_shared<int>(1);
    FoodBufferObserver holder(screen, [&] { calls += "c"; }, [&] { calls += "s"; }, [&] { calls += "x"; });

    EXPECT_EQ(holder.bufferObserver(), screen);
    holder.bufferChangeHandler()();
    holder.bufferSavedHandler()();
    holder.bufferClearedHandler()();
    EXPECT_EQ(calls, "csx");
    // The holder does not keep the observer alive.
    EXPECT_EQ(screen.use_count(), 1);

    screen.reset();
    EXPECT_EQ(holder.bufferObserver(), nullptr);
    // The handlers stay after the observer went away.
    ASSERT_TRUE(holder.bufferSavedHandler());
}
