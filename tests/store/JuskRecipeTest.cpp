// A recipe's portions and the share of its sums that was eaten.
#include "tests/store/EntityTestSupport.h"

#include "store/JuskRecipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using storetest::EntityFactory;
using storetest::Value;

namespace {

TEST(JuskRecipeTest, PortionsAndTheEatenShare) {
    struct Case {
        const char* what;
        std::optional<Value> portionCount;
        std::optional<Value> eaten;
        double portions;
        double share;
    };
    const Case cases[] = {
        {"neither recorded: one whole portion", std::nullopt, std::nullopt, 1, 1},
        {"two of four portions", 4.0, 2.0, 4, 0.5},
        {"an integer count", int64_t{3}, 1.5, 3, 0.5},
        {"a count of 0 makes one portion", 0.0, std::nullopt, 1, 1},
        {"an integer count of 0 too", int64_t{0}, 2.0, 1, 2},
        {"a negative count makes one portion", -2.0, 1.0, 1, 1},
        {"an endless count makes one portion", std::numeric_limits<double>::infinity(), 1.0, 1, 1},
        {"a fraction of a portion is kept", 0.5, 1.0, 0.5, 2},
        {"nothing eaten", 2.0, 0.0, 2, 0},
    };
    EntityFactory f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto recipe = f.make<JuskRecipe>("JuskRecipe");
        if (c.portionCount) {
            if (auto d = std::get_if<double>(&*c.portionCount)) recipe->setNumber("portionCount", foundation::NSNumber::withDouble(*d));
            else recipe->setNumber("portionCount", foundation::NSNumber::withInteger(std::get<int64_t>(*c.portionCount)));
        }
        if (c.eaten) recipe->setNumber("eatenServingQuantity", foundation::NSNumber::withDouble(std::get<double>(*c.eaten)));
        EXPECT_EQ(recipe->portions(), c.portions);
        EXPECT_EQ(recipe->eatenShare(), c.share);
        EXPECT_TRUE(std::isfinite(recipe->eatenShare()));
    }
}

}  // namespace
