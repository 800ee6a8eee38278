#include "tests/store/EntityTestSupport.h"

#include "store/FavoriteFood.h"
#include "store/JuskFood.h"
#include "store/JuskFoodPresentable.h"

#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>

using foundation::LogCapture;
using foundation::NSNumber;
using storetest::EntityFactory;

namespace {

TEST(JuskFoodPresentableTest, CopiesEveryAttributeOfACatalogueFood) {
    EntityFactory f;
    auto record = f.make<JuskFood>("JuskFood", {
        {"reviewID", int64_t{7}}, {"reviewState", int64_t{2}}, {"barcode", std::string("4006381333931")},
        {"brandName", std::string("Hillside")}, {"customFood", true}, {"foodDescription", std::string("Per 1 slice")},
        {"identifier", int64_t{108}}, {"lastDateUsed", 1.5e9}, {"name", std::string("Cheddar")},
        {"type", std::string("Brand")}, {"url", std::string("https://x/108")}, {"region", std::string("PL")},
        {"uuid", std::string("F-108")}, {"imgURL", std::string("https://x/108.png")},
        {"userFoodUUID", std::string("U-108")}, {"meatVolume", 0.25}, {"isDrink", false}, {"isAI", true},
        {"servingsJSON", std::string(R"([{"serving_id": 1, "calories": 85}, {"serving_id": 2, "calories": 402}])")},
        {"defaultServingJSON", std::string(R"({"serving_id": 1, "calories": 85, "number_of_units": 1})")},
    });
    auto food = JuskFoodPresentable::initWithJuskFood(*record);
    EXPECT_EQ(food->reviewID(), NSNumber::withInteger(7));
    EXPECT_EQ(food->reviewState(), NSNumber::withInteger(2));
    EXPECT_EQ(food->barcode(), "4006381333931");
    EXPECT_EQ(food->brandName(), "Hillside");
    EXPECT_TRUE(food->customFood().boolValue());
    EXPECT_EQ(food->foodDescription(), "Per 1 slice");
    EXPECT_EQ(food->identifier(), NSNumber::withInteger(108));
    EXPECT_EQ(food->lastDateUsed().doubleValue(), 1.5e9);
    EXPECT_EQ(food->name(), "Cheddar");
    EXPECT_EQ(food->type(), "Brand");
    EXPECT_EQ(food->url(), "https://x/108");
    EXPECT_EQ(food->region(), "PL");
    EXPECT_EQ(food->uuid(), "F-108");
    EXPECT_EQ(food->imgURL(), "https://x/108.png");
    EXPECT_EQ(food->userFoodUUID(), "U-108");
    EXPECT_EQ(food->meatVolume().doubleValue(), 0.25);
    EXPECT_FALSE(food->isDrink().boolValue());
    EXPECT_TRUE(food->isDrink().has_value());
    EXPECT_TRUE(food->isAI().boolValue());
    ASSERT_TRUE(food->servings().has_value());
    ASSERT_EQ(food->servings()->size(), 2u);
    EXPECT_EQ((*food->servings())[1]->calories().doubleValue(), 402);
    ASSERT_NE(food->defaultServing(), nullptr);
    EXPECT_EQ(food->defaultServing()->identifier(), NSNumber::withInteger(1));
    EXPECT_TRUE(food->sortedServings().empty());

    auto local = JuskFoodPresentable::initWithJuskFoodLocal(*record);
    EXPECT_EQ(local->reviewID(), food->reviewID());
    EXPECT_EQ(local->servings()->size(), 2u);
}

TEST(JuskFoodPresentableTest, FavouriteLeavesReviewFieldsAbsent) {
    EntityFactory f;
    auto record = f.make<FavoriteFood>("FavoriteFood", {{"name", std::string("Egg")}, {"identifier", int64_t{101}},
                                                        {"uuid", std::string("F-1")}, {"isDrink", true}});
    auto food = JuskFoodPresentable::initWithFavoriteFood(*record);
    EXPECT_FALSE(food->reviewID().has_value());
    EXPECT_FALSE(food->reviewState().has_value());
    EXPECT_EQ(food->name(), "Egg");
    EXPECT_EQ(food->identifier(), NSNumber::withInteger(101));
    EXPECT_EQ(food->uuid(), "F-1");
    EXPECT_TRUE(food->isDrink().boolValue());
}

TEST(JuskFoodPresentableTest, ServingTexts) {
    EntityFactory f;
    {
        LogCapture log;
        auto food = JuskFoodPresentable::initWithJuskFood(*f.make<JuskFood>("JuskFood"));
        EXPECT_FALSE(food->servings().has_value());
        EXPECT_EQ(food->defaultServing(), nullptr);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        LogCapture log;
        auto food = JuskFoodPresentable::initWithJuskFood(*f.make<JuskFood>(
            "JuskFood", {{"servingsJSON", std::string("servings?")}, {"defaultServingJSON", std::string("{oops")}}));
        // Both lines are written when the value is made, before anything is read from it.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].rfind("Error parsing JSON: ", 0), 0u);
        EXPECT_EQ(log.lines()[1].rfind("JSON parsing error: ", 0), 0u);
        ASSERT_TRUE(food->servings().has_value());
        EXPECT_TRUE(food->servings()->empty());
        EXPECT_EQ(food->defaultServing(), nullptr);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    {
        // Texts that are read quietly, on the quick path or through the document, and one that is
        // JSON but not an array, whose line is written when the value is made.
        const struct {
            const char* text;
            size_t servings;
            size_t lines;
        } cases[] = {
            {R"([{"serving_id":1,"calories":10},{"serving_id":2}])", 2, 0},
            {R"([{"serving_id":1,"extra":{"nested":[1,2]}}])", 1, 0},
            {R"([{"serving_description":"\u00bd cup"}])", 1, 0},
            {R"({"serving_id":1})", 0, 1},
        };
        for (const auto& c : cases) {
            LogCapture log;
            auto food = JuskFoodPresentable::initWithJuskFood(*f.make<JuskFood>("JuskFood", {{"servingsJSON", std::string(c.text)}}));
            EXPECT_EQ(log.lines().size(), c.lines) << c.text;
            ASSERT_TRUE(food->servings().has_value()) << c.text;
            EXPECT_EQ(food->servings()->size(), c.servings) << c.text;
            EXPECT_EQ(log.lines().size(), c.lines) << c.text;
        }
    }
    {
        // An empty object is a serving with nothing in it, not the empty serving.
        auto food = JuskFoodPresentable::initWithJuskFood(*f.make<JuskFood>("JuskFood", {{"defaultServingJSON", std::string("{}")}}));
        ASSERT_NE(food->defaultServing(), nullptr);
        EXPECT_FALSE(food->defaultServing()->isEmptyServing());
        EXPECT_FALSE(food->defaultServing()->numberOfUnits().has_value());
        EXPECT_FALSE(food->defaultServing()->calories().has_value());
    }
}

}  // namespace
