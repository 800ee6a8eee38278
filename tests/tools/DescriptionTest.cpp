// The host-app stand-in's container description, read in process: damaged descriptions are checked
// and refused with a message, or read into a bounded description; never a crash.
#include "tools/host-app/Description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "tests/support/Mutations.h"

namespace {

std::shared_ptr<const coredata::NSManagedObjectModel> bundleModel() {
    const auto url = foundation::NSBundle::mainBundle()->URLForResource("Jusk", "momd");
    return coredata::NSManagedObjectModel::modelWithContentsOfURL(url ? url->string() : std::string());
}

std::string exampleDescription() {
    std::ifstream in(JUSK_SOURCE_DIR "/examples/sample-container.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(HostAppDescription, DamagedDescriptionsAreRefusedOrReadBounded) {
    const auto model = bundleModel();
    ASSERT_TRUE(model->isValid()) << model->loadError();
    const auto calendar = foundation::NSCalendar::currentCalendar();

    const foundation::NSDate now(808387200);  // a fixed moment, so that relative dates are the same each run

    const std::string small = R"({
      "settings": {"goalCalories": 1800, "goalNetCarbs": 25.5, "name": "Al\u00e9", "weightInDate": {"date": "today-3 08:00"},
                   "dislikedFoods": [1, 3]},
      "defaults": {"calculatorfinish": true, "last_water_serving": 1, "widget_types": {"a": "b"}},
      "store": {
        "JuskFood": [{"ref": "egg", "name": "Egg", "uuid": "F-1", "identifier": 101,
                      "defaultServingJSON": {"calories": 72, "number_of_units": 1, "measurement_description": "egg"}}],
        "JuskDay": [{"ref": "d0", "date": "today", "currentCalories": 1450}],
        "JuskMeal": [{"juskDay": "d0", "food": "egg", "timestamp": "now-2h", "servingQuantity": 2,
                      "chosenServingJSON": "{\"calories\": 72}"}],
        "JuskRecipe": [{"ref": "r", "name": "Soup", "favorite": true}],
        "JuskFasting": [{"startDate": "2026-12-13T20:00:00+01:00", "fastGoal": 16, "isFastEnded": false}]
      }
    })";
    const std::string example = exampleDescription();
    ASSERT_FALSE(example.empty());
    for (const auto& seed : {small, example}) {
        auto whole = hostapp::readDescription(seed, *model, now, calendar);
        ASSERT_TRUE(whole.description) << whole.error;  // the seeds themselves are sound
    }

    size_t read = 0, refused = 0;
    const std::pair<const std::string*, size_t> seeds[] = {{&small, 7000}, {&example, 400}};
    for (uint32_t s = 0; s < std::size(seeds); ++s) {
        for (const auto& text : testsupport::mutations(*seeds[s].first, 300 + s, seeds[s].second)) {
            auto r = hostapp::readDescription(text, *model, now, calendar);
            if (!r.description) {
                EXPECT_FALSE(r.error.empty()) << text;
                EXPECT_LE(r.error.size(), text.size() + 512) << text;
                ++refused;
                continue;
            }
            ++read;
            // Every key, record and relationship comes from some bytes of the text.
            const auto& d = *r.description;
            EXPECT_LE(d.settings.size() + d.defaults.size() + d.records.size(), text.size()) << text;
            for (const auto& record : d.records) {
                for (const auto& [name, targets] : record.relationships) {
                    for (size_t target : targets) EXPECT_LT(target, d.records.size()) << text;
                }
            }
        }
    }
    // The reader is strict (a damaged name, reference or type refuses the whole text), so only one
    // damaged text in some seventy still reads: enough cases that a hundred of them do.
    EXPECT_GT(read, 100u);
    EXPECT_GT(refused, 100u);
}

TEST(HostAppDescription, TextsThatCannotBeReadAreRefusedWithAMessage) {
    const auto model = bundleModel();
    ASSERT_TRUE(model->isValid()) << model->loadError();
    const auto calendar = foundation::NSCalendar::currentCalendar();
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    struct Case { const char* what; std::string text; const char* message; };
    const Case cases[] = {
        {"a number past a double", R"({"settings": {"goalCalories": 1e999}})", "not JSON"},
        {"a whole number past a double", R"({"settings": {"goalCalories": 1)" + std::string(400, '0') + "}}", "not JSON"},
        {"nesting far past any description", R"({"settings": {"dislikedFoods": )" + deep + "}}", "nested too deeply"},
        {"not JSON at all", "settings = 1", "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = hostapp::readDescription(c.text, *model, foundation::NSDate(0), calendar);
        EXPECT_FALSE(r.description);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}
