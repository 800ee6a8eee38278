// The day snapshot as the widget host receives it, over containers the host app wrote.
#include "ExtensionHarness.h"

namespace {

using harness::json;

class DaySnapshotTest : public harness::ExtensionTest {};

json meal(const char* slot, double calories, const char* time) {
    json m = {{"juskDay", "d0"}, {"food", "egg"}, {"timestamp", time}, {"servingQuantity", 1},
              {"chosenServingJSON", {{"calories", calories}, {"carbohydrate", 2}, {"fiber", 1}, {"number_of_units", 1}}}};
    if (slot) m["dailyBreakdown"] = std::stoi(slot);
    return m;
}

json withEgg(json d) {
    d["store"]["JuskFood"] = json::parse(R"([{"ref": "egg", "name": "Egg", "uuid": "F-1", "identifier": 101}])");
    return d;
}

TEST_F(DaySnapshotTest, CalculatorOffZeroesEveryNutrientAndDropsWaterButKeepsTheFast) {
    auto d = harness::baseDescription();
    d["defaults"]["calculatorfinish"] = false;
    d["defaults"]["activity_goals_is_off"] = false;
    d["store"]["JuskDay"][0].update({{"currentCalories", 1000}, {"currentFat", 50}, {"currentWater", 500}});
    d["store"]["JuskFasting"] = json::parse(R"([{"startDate": "today 08:00", "endDate": "today 20:00", "fastGoal": 12,
        "fastType": 1, "isFastEnded": false, "isFastTrackingEnded": false, "startDateOffset": 0, "endDateOffset": 0,
        "uuid": "X-1"}])");
    auto data = snapshotData(d);
    for (const char* n : {"caloriesData", "proteinData", "carbsData", "fatData"}) {
        EXPECT_EQ(data[n]["value"], 0) << n;
        EXPECT_EQ(data[n]["eatenValue"], 0) << n;
        EXPECT_EQ(data[n]["leftValue"], 0) << n;
        EXPECT_EQ(data[n]["percentValue"], 0) << n;
        EXPECT_EQ(data[n]["mealsPercents"], json::parse("[0,0,0,0,0]")) << n;
    }
    EXPECT_TRUE(data["waterData"].is_null());
    EXPECT_FALSE(data["fastingData"].is_null());
    EXPECT_EQ(data["settings"]["isCalculatorFinished"], false);
}

TEST_F(DaySnapshotTest, GoalsUnitsAndActivity) {
    struct Case {
        const char* what;
        json settings;                 // merged into the base settings
        json defaults;                 // merged into the base defaults
        json day;                      // merged into today's day
        std::vector<json> exercises;   // custom exercises: their stored kcal
        const char* nutrient;
        double value, eaten, left;
    };
    const double kJ = 4.184;
    const std::vector<Case> cases = {
        {"goal 0 with food eaten", {{"goalFat", 0}}, json::object(), {{"currentFat", 50}}, {}, "fatData", 2.0, 50, -50},
        {"goal 0, nothing eaten", {{"goalFat", 0}}, json::object(), json::object(), {}, "fatData", 0, 0, 0},
        {"kcal", json::object(), json::object(), {{"currentCalories", 500}}, {}, "caloriesData", 0.25, 500, 1500},
        {"kJ", {{"energyUnits", 2}}, json::object(), {{"currentCalories", 500}}, {}, "caloriesData", 0.25, 500 * kJ,
         1500 * kJ},
        {"unknown energy unit counts as kcal", {{"energyUnits", 7}}, json::object(), {{"currentCalories", 500}}, {},
         "caloriesData", 0.25, 500, 1500},
        {"activity 15 %: fat goal 212 grows to 243.8", json::object(), {{"activity_goals_is_off", false}},
         json::object(), {300}, "fatData", 0, 0, 243.8},
        {"activity 15 %: energy goal in kJ grows alike", {{"energyUnits", 2}}, {{"activity_goals_is_off", false}},
         json::object(), {300}, "caloriesData", 0, 0, 2300 * kJ},
        {"activity of exactly 1 % changes nothing", json::object(), {{"activity_goals_is_off", false}},
         json::object(), {20}, "fatData", 0, 0, 212},
        {"activity just above 1 % counts", json::object(), {{"activity_goals_is_off", false}}, json::object(), {21},
         "fatData", 0, 0, 212 * 1.0105},
        {"activity switched off", json::object(), json::object(), json::object(), {300}, "fatData", 0, 0, 212},
        {"goalCalories 0: no adjustment", {{"goalCalories", 0}}, {{"activity_goals_is_off", false}}, json::object(),
         {300}, "fatData", 0, 0, 212},
    };
    for (const auto& c : cases) {
        auto d = harness::baseDescription();
        d["settings"].update(c.settings);
        d["defaults"].update(c.defaults);
        d["store"]["JuskDay"][0].update(c.day);
        int i = 0;
        for (const auto& kcal : c.exercises) {
            std::string ref = "s";  // appended: see ExtensionHarness.h on -Wrestrict
            ref += std::to_string(i++);
            d["store"]["JuskExerciseSession"].push_back({{"ref", ref}, {"customKcalValue", kcal}});
            d["store"]["JuskExercise"].push_back({{"juskDay", "d0"}, {"session", ref}, {"customExercise", true}});
        }
        auto n = snapshotData(d)[c.nutrient];
        EXPECT_NEAR(n["value"].get<double>(), c.value, 1e-9) << c.what;
        EXPECT_NEAR(n["eatenValue"].get<double>(), c.eaten, 1e-9) << c.what;
        EXPECT_NEAR(n["leftValue"].get<double>(), c.left, 1e-9) << c.what;
    }
}

TEST_F(DaySnapshotTest, WaterInTheUsersUnit) {
    struct Case { int unit; double goal; };
    const Case cases[] = {{0, 2000}, {1, 67.62811300657684}, {2, 8.453514125822105}, {5, 2000}};
    for (const auto& c : cases) {
        auto d = harness::baseDescription();
        d["settings"]["waterUnits"] = c.unit;
        auto water = snapshotData(d)["waterData"];
        EXPECT_DOUBLE_EQ(water["goal"].get<double>(), c.goal) << c.unit;
        EXPECT_DOUBLE_EQ(water["left"].get<double>(), c.goal) << c.unit;
    }
    auto d = harness::baseDescription();
    d["store"]["JuskDay"][0]["currentWater"] = 2500;
    EXPECT_DOUBLE_EQ(snapshotData(d)["waterData"]["left"].get<double>(), -500);
    // Without a day for today nothing was drunk.
    d["store"]["JuskDay"][0]["date"] = "today-1";
    EXPECT_DOUBLE_EQ(snapshotData(d)["waterData"]["left"].get<double>(), 2000);
}

TEST_F(DaySnapshotTest, MealSharesSplitTheValueBySlot) {
    auto d = withEgg(harness::baseDescription());
    d["store"]["JuskDay"][0]["currentCalories"] = 400;
    d["store"]["JuskMeal"] = {meal("1", 300, "today 08:00"), meal("3", 100, "today 11:00")};
    auto n = snapshotData(d)["caloriesData"];
    EXPECT_NEAR(n["value"].get<double>(), 0.2, 1e-12);
    const double expected[] = {0.15, 0, 0.05, 0, 0};
    ASSERT_EQ(n["mealsPercents"].size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(n["mealsPercents"][i].get<double>(), expected[i], 1e-12) << i;

    // A meal without a slot, or with a slot outside 1 to 4, counts among the other meals.
    d["store"]["JuskMeal"] = {meal(nullptr, 100, "today 08:00"), meal("7", 100, "today 09:00"),
                              meal("2", 200, "today 10:00")};
    n = snapshotData(d)["caloriesData"];
    const double others[] = {0, 0.1, 0, 0, 0.1};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(n["mealsPercents"][i].get<double>(), others[i], 1e-12) << i;
}

TEST_F(DaySnapshotTest, CarbohydrateSharesFollowTheNetCarbsSwitch) {
    auto d = withEgg(harness::baseDescription());
    d["store"]["JuskDay"][0]["currentNetCarbs"] = 5;
    // Each meal: 2 g carbohydrate, 1 g fibre, so 1 g net.
    d["store"]["JuskMeal"] = {meal("1", 100, "today 08:00"), meal("2", 100, "today 09:00")};
    for (bool net : {false, true}) {
        d["defaults"]["kCountNetCarbsMode"] = net;
        auto n = snapshotData(d)["carbsData"];
        // The value always uses the day's net carbohydrates.
        EXPECT_NEAR(n["value"].get<double>(), 0.2, 1e-12) << net;
        EXPECT_NEAR(n["mealsPercents"][0].get<double>(), 0.1, 1e-9) << net;
        EXPECT_NEAR(n["mealsPercents"][1].get<double>(), 0.1, 1e-9) << net;
    }
}

TEST_F(DaySnapshotTest, SettingsCopy) {
    auto d = harness::baseDescription();
    d["defaults"].update({{"last_water_serving", 3}, {"kJuskWaterWidget", true}, {"is_carbs_priority", true}});
    auto s = snapshotData(d)["settings"];
    EXPECT_EQ(s["lastWaterServing"], "small");
    EXPECT_EQ(s["isWaterWidgetOn"], true);
    EXPECT_EQ(s["isFastingWidgetOn"], false);
    EXPECT_EQ(s["isCarbsPriority"], true);
    EXPECT_EQ(s["isActivitiesToGoalsEnabled"], false);
    EXPECT_EQ(s["languageCode"], "en");
    d["defaults"]["last_water_serving"] = 2;
    EXPECT_EQ(snapshotData(d)["settings"]["lastWaterServing"], "large");
}

}  // namespace
