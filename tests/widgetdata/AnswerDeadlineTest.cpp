// Each answer of the widget data reads the store within one deadline: past it, the answer is the
// one of a container without a store, and one line says why. The day's exercises are read once
// for the four nutrients of a snapshot.
#include "tests/store/StoreTestSupport.h"

#include "platform/coredata/ReadDeadline.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTimeZone.h"
#include "tests/support/ScopedEnvironment.h"
#include "widgetdata/WidgetDataStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

namespace {

using json = nlohmann::json;

class AnswerDeadlineTest : public storetest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        foundation::Clock::setNow(*foundation::NSDate::fromISO8601("2026-12-14T09:30:00Z"));
        ASSERT_TRUE(foundation::NSTimeZone::setDefaultTimeZone("UTC"));
    }

    // The sample container, with `change` made to its description.
    void seedSample(const std::function<void(json&)>& change) {
        std::ifstream in(std::string(JUSK_SOURCE_DIR) + "/examples/sample-container.json");
        json description = json::parse(in);
        change(description);
        seedOrFail(description.dump());
    }

    testsupport::ScopedEnvironment environment_;
};

size_t linesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

TEST_F(AnswerDeadlineTest, TheDaysExercisesAreReadOncePerSnapshot) {
    // An unknown activity level is logged each time the burned energy is worked out.
    seedSample([](json& d) { d["settings"]["activity"] = 0; });
    foundation::LogCapture log;
    WidgetDataStore store(std::make_shared<Settings>());
    const auto snapshot = store.fourCirclesWidgetData();
    ASSERT_TRUE(snapshot);
    EXPECT_GT(snapshot->caloriesData.eatenValue, 0.0);
    EXPECT_EQ(linesStartingWith(log.lines(), "JuskActivityLevelUnknown - ERROR"), 1u);
}

TEST_F(AnswerDeadlineTest, AnAnswerPastItsDeadlineIsTheEmptyOneWithOneLine) {
    seedSample([](json&) {});
    struct Answer {
        const char* what;
        std::function<bool(WidgetDataStore&)> empty;  // whether the answer is the one without a store
    };
    const Answer answers[] = {
        {"day snapshot",
         [](WidgetDataStore& s) {
             const auto d = s.fourCirclesWidgetData();
             return d && !d->fastingData && d->caloriesData.eatenValue == 0 && d->fatData.eatenValue == 0 &&
                    d->waterData && d->waterData->left == d->waterData->goal;
         }},
        {"recent foods", [](WidgetDataStore& s) { return s.fetchRecentWidgetFoods().empty(); }},
        {"favourite foods", [](WidgetDataStore& s) { return s.fetchFavoriteWidgetFoods().empty(); }},
        {"first favourite rows", [](WidgetDataStore& s) { return s.fetchFavoriteWidgetFoods(6).empty(); }},
    };
    for (const Answer& a : answers) {
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::string(a.what) + (late ? ", past the deadline" : ", in time"));
            testsupport::ScopedEnvironment environment;
            foundation::NSFileManager::defaultManager().setContainerOverride(container.path());
            foundation::Clock::setNow(*foundation::NSDate::fromISO8601("2026-12-14T09:30:00Z"));
            ASSERT_TRUE(foundation::NSTimeZone::setDefaultTimeZone("UTC"));
            WidgetDataStore store(std::make_shared<Settings>());
            // The store is opened in time; the deadline of a request that has waited for its turn
            // has passed when the answer begins.
            ASSERT_FALSE(a.empty(store));
            foundation::LogCapture log;
            {
                std::optional<coredata::ReadDeadline> request;
                if (late) request.emplace(std::chrono::milliseconds(0));
                EXPECT_EQ(a.empty(store), late);
            }
            ASSERT_EQ(log.lines().size(), late ? 1u : 0u);
            if (late) {
                EXPECT_EQ(linesStartingWith(log.lines(), "Unresolved error "), 1u) << log.lines()[0];
            }
            // The store stays left out, and says so no more.
            EXPECT_EQ(a.empty(store), late);
            EXPECT_EQ(log.lines().size(), late ? 1u : 0u);
        }
    }
}

}  // namespace
