// What one widget request pays for the host app's files: loading Settings.plist, one read of the
// shared preferences (each getter opens the suite file afresh), and parsing a food's servings.
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "store/JuskServingPresentable.h"
#include "store/SharedPreference.h"
#include "widgetdata/Settings.h"
#include "tests/support/ScopedEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using foundation::PropertyList;

// A container with a settings file and a preferences suite of realistic size.
struct Container {
    // The members are constructed before this body runs, so `environment` already exists when the
    // container override is set.
    Container() {
        // mkdtemp replaces the X's in place, which is why the template is a writable array rather
        // than a literal.
        char tmpl[] = "/tmp/jusk-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        foundation::NSFileManager::defaultManager().setContainerOverride(dir);
        // The settings mix doubles, integers, a string, an array and a date.
        PropertyList::Dictionary settings = {
            {"goalCalories", 1800.0}, {"goalFat", 140.0}, {"goalProtein", 95.0}, {"goalNetCarbs", 25.0},
            {"goalWater", 2500.0}, {"energyUnits", 0}, {"waterUnits", 1}, {"weight", 82.5}, {"name", "Alex"},
            {"dislikedFoods", PropertyList::Array{1, 3}}, {"weightInDate", foundation::NSDate(8e8)}};
        foundation::PropertyListSerialization::writeFile(dir / "Settings.plist", PropertyList(settings));
        std::filesystem::create_directories(dir / "Library/Preferences");
        PropertyList::Dictionary suite;
        // Forty filler keys give the suite file a realistic size, so that reading the one flag
        // still means parsing the whole file.
        for (int i = 0; i < 40; ++i) suite["key" + std::to_string(i)] = i;
        suite["calculatorfinish"] = true;
        // The suite is written in binary form.
        foundation::PropertyListSerialization::writeFile(dir / "Library/Preferences/group.com.quorvane.tracker.plist",
                                                         PropertyList(suite), foundation::PropertyListFormat::binary);
    }
    // Removes the whole temporary tree, settings and suite alike.
    ~Container() { std::filesystem::remove_all(dir); }
    testsupport::ScopedEnvironment environment;
    std::filesystem::path dir;
};

void SettingsLoad(benchmark::State& state) {
    Container c;
    for (auto _ : state) {
        // A fresh Settings each iteration, so loading Settings.plist is inside the measured time.
        Settings s;
        benchmark::DoNotOptimize(s.goalCalories());
    }
}
BENCHMARK(SettingsLoad);

void SharedPreferenceFlagRead(benchmark::State& state) {
    Container c;
    // One SharedPreference for the whole run; only the flag read is timed.
    SharedPreference p;
    for (auto _ : state) benchmark::DoNotOptimize(p.isCalculatorFinished());
}
BENCHMARK(SharedPreferenceFlagRead);

void ServingsFromJSON(benchmark::State& state) {
    // Builds eight servings. "calories" is a string while the other amounts are numbers, so both
    // forms are parsed.
    std::string json = "[";
    for (int i = 0; i < 8; ++i) {
        if (i) json += ",";
        json += R"({"serving_id": )" + std::to_string(i) +
                R"(, "calories": "250", "carbohydrate": 12.5, "fat": 3, "protein": 7.25, "fiber": 1,
                    "number_of_units": 1, "measurement_description": "slice", "serving_description": "1 slice",
                    "metric_serving_amount": 30, "metric_serving_unit": "g", "order_id": 1})";
    }
    // Closes the array only after the loop, once commas have gone between all eight entries.
    json += "]";
    for (auto _ : state) benchmark::DoNotOptimize(JuskServingPresentable::createServingsFromJSON(json));
}
BENCHMARK(ServingsFromJSON);

}  // namespace

// BENCHMARK_MAIN supplies main and runs every benchmark registered above.
BENCHMARK_MAIN();
