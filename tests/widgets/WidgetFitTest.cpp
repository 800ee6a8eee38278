// Every widget in every family and configuration, in every app language, drawn with the real fonts
// to display lists over the days a user meets (the extremes of each amount, duration and state it
// shows): a text must fit where the layout puts it. It may not be cut short ("…"), broken inside a
// word, part a number from what follows it ("16 h 30 / min"), carry two blanks where one is meant,
// be drawn over an icon or over a tap target it is not the label of, nor leave the inner circle of
// the ring it is centred in. Each fault names the language, the widget, the day and the text, so
// a translation that does not fit can be reworded.
#include "widgets/FoodProvider.h"
#include "widgets/JuskWidgets.h"
#include "widgets/JuskWidgetsIntents.h"
#include "widgets/Provider.h"
#include "widgets/SnapshotProviders.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/ui/Layout.h"
#include "platform/widgetkit/SystemVersion.h"
#include "store/JuskAppMeal.h"
#include "store/JuskFoodPresentable.h"
#include "store/JuskServingPresentable.h"
#include "store/SharedPreference.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/OneCircleChoices.h"
#include "widgetdata/WidgetFormattingHelper.h"
#include "tests/widgets/WidgetFitChecks.h"
#include "tests/widgets/WidgetFitDays.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <map>
#include <set>
#include <sstream>

using namespace ui;
using foundation::NSDate;
namespace fs = std::filesystem;

using namespace widget_fit;

namespace {

// The app language is chosen the way the host app does it: a custom language in the shared
// preferences, which the shared language manager reads afresh on every lookup.
class WidgetFit : public ::testing::Test {
protected:
    void SetUp() override {
        container_ = fs::temp_directory_path() / ("widget-fit-" + std::to_string(getpid()));
        fs::create_directories(container_);
        foundation::NSFileManager::defaultManager().setContainerOverride(container_);
        foundation::NSLocale::setPreferredLanguages(std::vector<std::string>{"en"});
        foundation::NSTimeZone::setDefaultTimeZone("UTC");
        foundation::Clock::setNow(kNow);
        widgetkit::setOperatingSystemVersion({17, 0});
        LocalizationManager::installAppLocalization();
        LocalizationManager::shared().assignSharedPreferences(preferences());
    }
    void TearDown() override {
        preferences().setCustomLanguageCode(std::nullopt);
        fs::remove_all(container_);
    }
    // Lives as long as the shared manager that is handed it.
    static SharedPreference& preferences() {
        static SharedPreference preferences;
        return preferences;
    }
    testsupport::ScopedEnvironment environment_;
    fs::path container_;
};

// What a widget in a family and option shows of a day.
unsigned showsOf(const std::string& kind, widgetkit::WidgetFamily family, const std::optional<std::string>& option) {
    if (kind == "FourCirclesWidget")
        return family == widgetkit::WidgetFamily::systemSmall ? kNutrients : kNutrients | kWater | kFasting;
    if (kind == "WaterWidget") return kWater;
    if (kind == "FastingWidget") return kFasting;
    if (kind == "OneCircleWidget") {
        const auto state = option ? OneCircleStateFromRawValue(*option) : std::nullopt;
        const OneCircleRing ring = state ? state->row().ring : OneCircleRing::nutrient;
        return ring == OneCircleRing::water ? kWater : ring == OneCircleRing::fasting ? kFasting : kNutrients;
    }
    return 0;
}

std::any entryFor(const std::string& kind, const std::optional<std::string>& option, const Day* day,
                  const FoodWidgetData* food) {
    if (kind == "FourCirclesWidget") return FourCirclesEntry{kNow, day->data};
    if (kind == "OneCircleWidget") return OneCircleEntry{kNow, day->data, oneCircleWidgetIntentType().restore(option)};
    if (kind == "WaterWidget") return WaterEntry{kNow, day->data};
    if (kind == "FastingWidget") return FastingEntry{kNow, day->data};
    return FoodEntry{kNow, *food, foodListTypeIntentType().restore(option)};
}

}  // namespace

TEST_F(WidgetFit, EveryTextFitsInEveryWidgetAndLanguage) {
    const auto languages = appLanguages();
    ASSERT_FALSE(languages.empty());
    render::PangoTextMeasurer fonts;
    const auto allDays = days();
    std::vector<std::optional<std::string>> oneCircleOptions;
    for (OneCircleState state : OneCircleState::allCases()) oneCircleOptions.push_back(rawValue(state));
    const std::vector<std::optional<std::string>> foodOptions = {"Recent", "Favorites"};
    size_t drawings = 0;
    for (const auto& code : languages) {
        preferences().setCustomLanguageCode(code);
        ASSERT_EQ(LocalizationManager::shared().currentLanguageCode(), code);
        const auto food = foodLists();
        for (const auto& configuration : JuskWidgets().body()) {
            const std::string& kind = configuration.kind();
            const bool isFood = kind == "Food Widget";
            std::vector<std::optional<std::string>> options = {std::nullopt};
            if (kind == "OneCircleWidget") options = oneCircleOptions;
            if (isFood) options = foodOptions;
            for (auto family : configuration.families()) {
                for (const auto& option : options) {
                    const unsigned shows = showsOf(kind, family, option);
                    const size_t variants = isFood ? food.size() : allDays.size();
                    for (size_t v = 0; v < variants; ++v) {
                        const Day* d = isFood ? nullptr : &allDays[v];
                        if (d && !(d->shows & shows)) continue;
                        std::any entry = entryFor(kind, option, d, isFood ? &food[v] : nullptr);
                        std::any content = configuration.content(entry);
                        const View* view = std::any_cast<View>(&content);
                        ASSERT_NE(view, nullptr) << kind;
                        RecordingMeasurer measurer(fonts);
                        EnvironmentValues env;
                        env.date = kNow;
                        const DisplayList list =
                            layoutWidget(*view, family, env, measurer);
                        ++drawings;
                        for (const auto& problem : fitProblems(list, measurer.records, fonts)) {
                            ADD_FAILURE() << code << ", " << kind << " " << widgetkit::shortName(family)
                                          << (option ? " " + *option : std::string()) << ", "
                                          << (d ? d->name : v == 0 ? "foods listed" : "empty list") << ": "
                                          << problem;
                        }
                    }
                }
            }
        }
    }
    size_t nutrientDays = 0, waterDays = 0, fastingDays = 0;
    for (const auto& d : allDays) {
        nutrientDays += (d.shows & kNutrients) != 0;
        waterDays += (d.shows & kWater) != 0;
        fastingDays += (d.shows & kFasting) != 0;
    }
    const size_t everyDay = allDays.size();
    // Four circles in three sizes, the one-circle ring in six options, water and fasting in two
    // sizes each, and the food lists in two sizes, two lists, filled and empty.
    EXPECT_EQ(drawings, 16 * (nutrientDays + 2 * everyDay + 4 * nutrientDays + waterDays + fastingDays +
                              2 * waterDays + 2 * fastingDays + 2 * 2 * 2));
}

// The checks themselves, on drawings made to fail: each fault is found, a sound drawing passes.
TEST_F(WidgetFit, ChecksFindEachKindOfFault) {
    render::PangoTextMeasurer fonts;
    const Font font = Font::custom("SFUIDisplay-Regular", 16);
    struct Case {
        const char* name;
        View view;
        CGSize canvas;
        const char* expected;  // a part of the one problem it must report; empty for none
    };
    const Case cases[] = {
        {"fits", Text("Eating window").font(font), {200, 40}, ""},
        {"wrapped between words", Text("Eating window").font(font).multilineTextAlignment(TextAlignment::center),
         {70, 60}, ""},
        {"cut by its line limit", Text("Eating window").font(font).lineLimit(1), {60, 40}, "cut short"},
        {"broken inside a word", Text("Essensfenster").font(font), {60, 60}, "inside a word"},
        {"a number parted from its unit", Text("12345 kcal").font(font), {60, 60}, "inside an amount"},
        {"a duration broken between its units", Text("16\u00A0h 30\u00A0min").font(font), {60, 60}, ""},
        {"two blanks before a timer", Text("Elapsed  4:00:00").font(font), {200, 40}, "double space"},
        {"over an icon",
         ZStack(Alignment::center, {Text("Remaining").font(font), Image("ios14_widget_play").frame(20, 20)}),
         {120, 40}, "overlaps the image"},
        {"over another link",
         ZStack(Alignment::center, {Link("app://line", Spacer().frame(100, 20)), Text("Remaining").font(font)}),
         {120, 40}, "overlaps the link"},
        {"a link's own label", Link("app://line", Text("Remaining").font(font)), {120, 40}, ""},
    };
    for (const auto& c : cases) {
        RecordingMeasurer measurer(fonts);
        const DisplayList list = layout(c.view, c.canvas, {}, measurer);
        const auto problems = fitProblems(list, measurer.records, fonts);
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
        } else {
            ASSERT_FALSE(problems.empty()) << c.name;
            EXPECT_NE(problems.front().find(c.expected), std::string::npos) << c.name << ": " << problems.front();
        }
    }

    // A ring's centre text that reaches past the track's inner edge.
    Path track;
    track.addArc({150, 50}, 45, Angle::degrees(90), Angle::degrees(480), false);
    for (const auto& [text, fits] : std::vector<std::pair<std::string, bool>>{{"71%", true},
                                                                             {"1386 kcal gegessen", false}}) {
        RecordingMeasurer measurer(fonts);
        DisplayList list = layout(Text(text).font(font), {300, 100}, {}, measurer);
        list.commands.insert(list.commands.begin(), StrokePathCommand{track, RGBA{0, 0, 0, 1}, StrokeStyle{10}});
        const auto problems = fitProblems(list, measurer.records, fonts);
        EXPECT_EQ(problems.empty(), fits) << text << ": " << (problems.empty() ? "" : problems.front());
        if (!fits && !problems.empty()) {
            EXPECT_NE(problems.front().find("inner circle"), std::string::npos);
        }
    }
}

namespace {

// One widget drawn for a day: its text lines (the pieces on one baseline, joined, without the
// blanks they end in, top to bottom) and the faults the fit checks find in it.
struct Drawn {
    std::vector<std::string> lines;
    std::vector<std::string> problems;
};

Drawn drawWidget(const std::string& kind, widgetkit::WidgetFamily family, const std::optional<std::string>& option,
                 const std::string& dayName, render::PangoTextMeasurer& fonts) {
    const auto all = days();
    const auto day = std::find_if(all.begin(), all.end(), [&](const Day& d) { return d.name == dayName; });
    EXPECT_NE(day, all.end()) << dayName;
    if (day == all.end()) return {};
    for (const auto& configuration : JuskWidgets().body()) {
        if (configuration.kind() != kind) continue;
        std::any content = configuration.content(entryFor(kind, option, &*day, nullptr));
        const View* view = std::any_cast<View>(&content);
        if (!view) break;
        RecordingMeasurer measurer(fonts);
        EnvironmentValues env;
        env.date = kNow;
        const DisplayList list = layoutWidget(*view, family, env, measurer);
        Drawn drawn;
        drawn.problems = fitProblems(list, measurer.records, fonts);
        std::optional<double> baseline;
        for (const auto& c : list.commands) {
            const auto* t = std::get_if<DrawTextCommand>(&c);
            if (!t) continue;
            if (!baseline || std::fabs(*baseline - t->origin.y) > 0.01) drawn.lines.emplace_back();
            baseline = t->origin.y;
            drawn.lines.back() += t->text;
        }
        // A broken line keeps the blank it was broken at; a line of blanks shows nothing.
        for (auto& line : drawn.lines) line.erase(line.find_last_not_of(' ') + 1);
        std::erase(drawn.lines, std::string());
        return drawn;
    }
    ADD_FAILURE() << "no widget " << kind;
    return {};
}

std::string listed(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += "\n  \"" + t + "\"";
    return out;
}

}  // namespace

// The titles of the big rings that are too wide for the ring's inner circle at their full size
// (net carbs is the app's default) are drawn whole, on one line, inside it; so is water far over
// its goal, in the small widget and in the ring.
TEST_F(WidgetFit, LongTitlesAndAmountsStayWholeAndInsideTheirRing) {
    using widgetkit::WidgetFamily;
    render::PangoTextMeasurer fonts;
    struct Case {
        const char* language;
        const char* kind;
        WidgetFamily family;
        std::optional<std::string> option;
        const char* day;
        const char* line;  // drawn whole as one line
    };
    const Case cases[] = {
        {"ru", "FourCirclesWidget", WidgetFamily::systemLarge, std::nullopt, "part eaten in kcal", "Чистые угл."},
        {"ru", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Чистые угл."},
        {"ru", "FourCirclesWidget", WidgetFamily::systemLarge, std::nullopt, "goals passed in kcal", "Углеводы"},
        {"ru", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "goals passed in kcal", "Углеводы"},
        {"ru", "OneCircleWidget", WidgetFamily::systemSmall, "fasting", "16 h fast 5 h 17 min in", "Голодание"},
        {"pl", "FourCirclesWidget", WidgetFamily::systemLarge, std::nullopt, "part eaten in kcal", "Węgle netto"},
        {"pl", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Węgle netto"},
        {"pt", "FourCirclesWidget", WidgetFamily::systemLarge, std::nullopt, "part eaten in kcal", "Carbos líq."},
        {"pt", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Carbos líq."},
        {"fr", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Gluc. nets"},
        {"it", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Carbo netti"},
        {"ro", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Carbo neți"},
        {"en", "OneCircleWidget", WidgetFamily::systemSmall, "carbs", "part eaten in kcal", "Net carbs"},
        {"ro", "WaterWidget", WidgetFamily::systemSmall, std::nullopt, "water: 21 cups over 12", "21 de pahare în plus"},
        {"ro", "OneCircleWidget", WidgetFamily::systemSmall, "water", "water: 21 cups over 12", "21 de pahare în plus"},
    };
    for (const auto& c : cases) {
        preferences().setCustomLanguageCode(c.language);
        const Drawn drawn = drawWidget(c.kind, c.family, c.option, c.day, fonts);
        const std::string where = std::string(c.language) + ", " + c.kind + (c.option ? " " + *c.option : "") + ", " + c.day;
        EXPECT_NE(std::find(drawn.lines.begin(), drawn.lines.end(), c.line), drawn.lines.end())
            << where << ": \"" << c.line << "\" is not one of the lines drawn:" << listed(drawn.lines);
        EXPECT_TRUE(drawn.problems.empty()) << where << ":" << listed(drawn.problems);
    }
}

// A duration of two units stays on one line; a row too narrow for the whole text breaks before it.
TEST_F(WidgetFit, ADurationOfTwoUnitsStaysOnOneLine) {
    using widgetkit::WidgetFamily;
    render::PangoTextMeasurer fonts;
    struct Case {
        const char* language;
        WidgetFamily family;
        const char* day;
        std::vector<std::string> lines;  // drawn one after the other
    };
    const Case cases[] = {
        // The last fast lasted 20 h 43 min. Its two units are joined by no-break spaces.
        {"ru", WidgetFamily::systemMedium, "fast ended 5 h 17 min ago", {"Прошлое голодание", "20\u00A0ч\u00A043\u00A0мин"}},
        {"ru", WidgetFamily::systemSmall, "fast ended 5 h 17 min ago", {"Прошлое", "голодание", "20\u00A0ч\u00A043\u00A0мин"}},
        {"de", WidgetFamily::systemMedium, "fast ended 5 h 17 min ago", {"Letztes Fasten 20\u00A0Std.,\u00A043\u00A0Min."}},
        {"pl", WidgetFamily::systemMedium, "fast ended 5 h 17 min ago", {"Poprzedni post 20\u00A0h\u00A0i\u00A043\u00A0min"}},
        {"en", WidgetFamily::systemMedium, "fast ended 5 h 17 min ago", {"Previous fast 20h\u00A043m"}},
    };
    for (const auto& c : cases) {
        preferences().setCustomLanguageCode(c.language);
        const Drawn drawn = drawWidget("FastingWidget", c.family, std::nullopt, c.day, fonts);
        const std::string where = std::string(c.language) + ", " + widgetkit::shortName(c.family) + ", " + c.day;
        const auto first = std::find(drawn.lines.begin(), drawn.lines.end(), c.lines.front());
        if (first == drawn.lines.end()) {
            ADD_FAILURE() << where << ": no line \"" << c.lines.front() << "\" in" << listed(drawn.lines);
            continue;
        }
        EXPECT_TRUE(static_cast<size_t>(drawn.lines.end() - first) >= c.lines.size() &&
                    std::equal(c.lines.begin(), c.lines.end(), first))
            << where << ":" << listed(drawn.lines);
        EXPECT_TRUE(drawn.problems.empty()) << where << ":" << listed(drawn.problems);
    }
}
