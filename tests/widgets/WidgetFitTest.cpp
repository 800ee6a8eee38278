// Every widget in every family, configuration and fasting state, in every app language, drawn
// with the real fonts to display lists: a text must fit where the layout puts it. It may not be
// cut short ("…"), broken inside a word, drawn over an icon or over a tap target it is not the
// label of, nor leave the inner circle of the ring it is centred in. Each fault names the
// language, the widget and the text, so a translation that does not fit can be reworded.
#include "widgets/FastingProvider.h"
#include "widgets/FoodProvider.h"
#include "widgets/FourCirclesProvider.h"
#include "widgets/JuskWidgets.h"
#include "widgets/JuskWidgetsIntents.h"
#include "widgets/Provider.h"
#include "widgets/WaterProvider.h"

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
#include "widgetdata/WidgetFormattingHelper.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <sstream>

using namespace ui;
using foundation::NSDate;
namespace fs = std::filesystem;

namespace {

const NSDate kNow = *NSDate::fromISO8601("2026-12-14T12:00:00Z");
constexpr double kMinute = 60, kHour = 3600, kDay = 86400;

// ---- What the test draws ----------------------------------------------------------------------

NutrientData nutrient(NutrientType type, double goal, double eaten, std::optional<int64_t> percent) {
    NutrientData n;
    n.type = type;
    n.value = eaten / goal;
    n.leftValue = goal - eaten;
    n.eatenValue = eaten;
    n.percentValue = percent;
    n.mealsPercents = {n.value * 0.25, n.value * 0.35, 0, n.value * 0.4, 0};
    return n;
}

// A day as the host app records it: amounts with four digits where they can have them; `over`
// passes every goal, so the rings read "over" instead of "left".
FourCirclesWidgetData day(bool over, EnergyUnit energy, WaterUnit water) {
    FourCirclesWidgetData d;
    d.settings.energyUnit = energy;
    d.settings.waterUnit = water;
    d.settings.isWaterWidgetOn = true;
    d.settings.isFastingWidgetOn = true;
    d.settings.isNetCarbsOn = !over;
    d.settings.isMealBreakdownOn = over;
    d.settings.isCalculatorFinished = true;
    d.settings.isCarbsPriority = !over;
    d.settings.lastWaterServing = over ? WaterPortion::large : WaterPortion::medium;
    const double kJ = energy == EnergyUnit::kJ ? 4.184 : 1;
    d.caloriesData = nutrient(NutrientType::calories, 1950 * kJ, (over ? 2386 : 1386) * kJ, std::nullopt);
    d.carbsData = nutrient(NutrientType::carbs, 25, over ? 38.4 : 18.2, over ? 6 : 23);
    d.proteinData = nutrient(NutrientType::protein, 110, over ? 148 : 96, 28);
    d.fatData = nutrient(NutrientType::fat, 140, over ? 188 : 104, 71);
    const double goal = water == WaterUnit::ml ? 2500 : water == WaterUnit::flOz ? 84.5 : 10.5;
    d.waterData = WaterData{over ? -0.3 * goal : 0.45 * goal, goal};
    return d;
}

FastingData fast(double startAgo, double hours, bool ended, bool feeding) {
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-startAgo);
    f.endDate = f.startDate.dateByAddingTimeInterval(hours * kHour);
    f.goal = static_cast<int64_t>(hours);
    f.isEnded = ended;
    f.isFeeding = feeding;
    return f;
}

struct Day {
    const char* name;
    FourCirclesWidgetData data;
};

// Each fasting state once, with the nutrient, energy and water variants spread over them.
std::vector<Day> days() {
    struct State {
        const char* name;
        std::optional<FastingData> fasting;
    };
    const State states[] = {
        {"running fast", fast(5 * kHour + 15 * kMinute, 16, false, false)},
        {"fast past its goal", fast(18 * kHour + 20 * kMinute, 16, false, false)},
        {"feeding window", fast(3 * kHour + 10 * kMinute, 8, true, true)},
        {"ended fast", fast(30 * kHour, 16, true, false)},
        {"fast ended days ago", fast(3 * kDay + 5 * kHour + 45 * kMinute + 20 * kHour, 20, true, false)},
        {"long running fast", fast(3 * kDay + 5 * kHour + 45 * kMinute, 120, false, false)},
        {"no fast", std::nullopt},
    };
    const EnergyUnit energies[] = {EnergyUnit::kcal, EnergyUnit::kJ, EnergyUnit::cal};
    const WaterUnit waters[] = {WaterUnit::ml, WaterUnit::flOz, WaterUnit::cup};
    std::vector<Day> out;
    int i = 0;
    for (const auto& s : states) {
        FourCirclesWidgetData d = day(i % 2 == 1, energies[i % 3], waters[(i / 2) % 3]);
        d.fastingData = s.fasting;
        out.push_back({s.name, FourCirclesWidgetData::withDate(d, kNow)});
        ++i;
    }
    return out;
}

struct FoodSample {
    const char* name;
    double quantity;
    const char* json;  // the chosen serving as the host app records it
};

// Rows as the food lists make them: the info line comes from the app's own formatting.
WidgetFood foodRow(const FoodSample& sample, bool carbs, bool over) {
    auto serving = JuskServingPresentable::initWithJSONString(sample.json);
    auto food = std::make_shared<JuskFoodPresentable>();
    food->setName(std::string(sample.name));
    auto portion = JuskAppMeal::initWithServingQuantity(foundation::NSNumber::withDouble(sample.quantity), food, serving,
                                                        std::nullopt, foundation::NSNumber(), std::nullopt);
    const std::string servingText = WidgetFormattingHelper::foodServingText(*portion);
    const auto metric = WidgetFormattingHelper::foodMetricAmountText(*portion);
    WidgetFood row;
    row.name = sample.name;
    row.info = carbs ? WidgetFormattingHelper::foodCarbsInfoLine(*portion, true, servingText, metric)
                     : WidgetFormattingHelper::foodEnergyInfoLine(*portion, 2, servingText, metric);
    row.isOverGoal = over;
    return row;
}

std::vector<FoodWidgetData> foodLists() {
    const FoodSample samples[] = {
        {"Eggs", 2,
         R"({"calories": 72, "carbohydrate": 0.4, "fiber": 0, "number_of_units": 1, "measurement_description": "large",
             "metric_serving_amount": 50, "metric_serving_unit": "g"})"},
        {"Greek yoghurt", 1.5,
         R"({"calories": 146, "carbohydrate": 7.8, "fiber": 0, "number_of_units": 1, "measurement_description": "cup",
             "metric_serving_amount": 245, "metric_serving_unit": "g"})"},
        {"Avocado", 0.5,
         R"({"calories": 322, "carbohydrate": 17.1, "fiber": 13.5, "number_of_units": 1, "measurement_description": "avocado",
             "metric_serving_amount": 201, "metric_serving_unit": "g"})"},
        {"Salmon", 150,
         R"({"calories": 2.08, "carbohydrate": 0, "number_of_units": 1, "measurement_description": "g",
             "metric_serving_amount": 1, "metric_serving_unit": "g"})"},
    };
    FoodWidgetData filled;
    int i = 0;
    for (const auto& s : samples) {
        filled.recentFoods.push_back(foodRow(s, true, i == 1));
        filled.favoriteFoods.push_back(foodRow(s, false, i == 2));
        ++i;
    }
    FoodWidgetData empty;
    empty.emojiPlaceholder = "🥑 🥚 🥓 🧀";
    return {filled, empty};
}

// ---- Measuring and checking -------------------------------------------------------------------

// Keeps every text layout it was asked for, so that a drawn text can be traced back to its
// whole source text and to where its lines were broken.
class RecordingMeasurer : public TextMeasurer {
public:
    struct Record {
        std::string source;
        TextLayout result;
    };
    explicit RecordingMeasurer(render::PangoTextMeasurer& inner) : inner_(inner) {}
    TextLayout layout(const std::vector<TextStyleRun>& runs, std::optional<CGFloat> width,
                      std::optional<int> maxLines) override {
        TextLayout result = inner_.layout(runs, width, maxLines);
        std::string source;
        for (const auto& r : runs) source += r.text;
        records.push_back({std::move(source), result});
        return result;
    }
    std::vector<Record> records;

private:
    render::PangoTextMeasurer& inner_;
};

// The code point that starts at `i`, and its length in bytes.
char32_t codePointAt(const std::string& s, size_t i, size_t* length = nullptr) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, s.size() - i);
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (length) *length = n;
    return cp;
}

char32_t codePointBefore(const std::string& s, size_t end) {
    size_t i = end;
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    return i > 0 ? codePointAt(s, i - 1) : 0;
}

// Chinese (and other ideographic text) may break between any two characters.
bool isIdeographic(char32_t c) { return c >= 0x2E80 && c <= 0x9FFF; }
bool isBreakSpace(char32_t c) { return c == ' ' || c == 0x200B; }
// A compound or a range broken after its hyphen or slash is broken where a reader expects it.
bool isBreakAfter(char32_t c) { return c == '-' || c == 0x2010 || c == 0x2013 || c == 0x2014 || c == '/'; }

// Where a layout broke a line inside a word: the text of each such line, empty when none did.
std::vector<std::string> wordBreaks(const RecordingMeasurer::Record& record) {
    std::vector<std::string> breaks;
    const std::string& src = record.source;
    size_t pos = 0;
    for (size_t l = 0; l + 1 < record.result.lines.size(); ++l) {
        std::string line;
        for (const auto& piece : record.result.lines[l].pieces) line += piece.text;
        pos += line.size();
        if (pos >= src.size()) break;
        if (src[pos] == '\n') {  // the text's own line break
            ++pos;
            continue;
        }
        const char32_t before = codePointBefore(src, pos), after = codePointAt(src, pos);
        if (isBreakSpace(before) || isBreakSpace(after) || isBreakAfter(before) || isIdeographic(before) ||
            isIdeographic(after))
            continue;
        breaks.push_back(line);
    }
    return breaks;
}

// The source of a drawn text: the latest layout whose pieces are these commands, in order.
const RecordingMeasurer::Record* sourceOf(const std::vector<RecordingMeasurer::Record>& records,
                                          const std::vector<const DrawTextCommand*>& drawn, size_t at, size_t* count) {
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        size_t k = at;
        bool matches = true;
        for (const auto& line : r->result.lines) {
            for (const auto& piece : line.pieces) {
                if (k >= drawn.size() || drawn[k]->text != piece.text) {
                    matches = false;
                    break;
                }
                ++k;
            }
            if (!matches) break;
        }
        if (matches && k > at) {
            *count = k - at;
            return &*r;
        }
    }
    return nullptr;
}

bool overlaps(const CGRect& a, const CGRect& b, double tolerance) {
    const double w = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width) - std::max(a.origin.x, b.origin.x);
    const double h = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height) - std::max(a.origin.y, b.origin.y);
    return w > tolerance && h > tolerance;
}

std::string describe(const CGRect& r) {
    std::ostringstream s;
    s << "(" << std::round(r.origin.x * 10) / 10 << ", " << std::round(r.origin.y * 10) / 10 << ") "
      << std::round(r.size.width * 10) / 10 << " x " << std::round(r.size.height * 10) / 10;
    return s.str();
}

struct Ring {
    CGPoint center;
    double outer = 0;  // radius of the stroke's outer edge
    double inner = 0;  // radius of the stroke's inner edge: the circle the centre texts stay in
};

// The rings' tracks: full circles stroked with a flat end, the stroke width apart.
std::vector<Ring> rings(const DisplayList& list) {
    std::vector<Ring> found;
    for (const auto& c : list.commands) {
        const auto* stroke = std::get_if<StrokePathCommand>(&c);
        if (!stroke || stroke->style.lineCap != LineCap::butt) continue;
        for (const auto& e : stroke->path.elements()) {
            const auto* arc = std::get_if<Path::Arc>(&e);
            if (!arc || std::fabs(arc->endAngle - arc->startAngle) < 2 * std::numbers::pi) continue;
            found.push_back({arc->center, arc->radius + stroke->style.lineWidth / 2,
                             arc->radius - stroke->style.lineWidth / 2});
        }
    }
    return found;
}

// The ink of each letter of a drawn run, placed at the advance of the text before it.
std::vector<CGRect> glyphBoxes(const DrawTextCommand& t, render::PangoTextMeasurer& fonts) {
    std::vector<CGRect> boxes;
    for (size_t i = 0; i < t.text.size();) {
        size_t length = 1;
        codePointAt(t.text, i, &length);
        const std::string letter = t.text.substr(i, length);
        CGRect ink = fonts.inkBounds(letter, t.font);
        if (ink.size.width > 0 && ink.size.height > 0) {
            // Measured with the letter, so that blanks just before it count.
            const double x = fonts.layout({{t.text.substr(0, i + length), t.font}}, std::nullopt, std::nullopt).size.width -
                             fonts.layout({{letter, t.font}}, std::nullopt, std::nullopt).size.width;
            ink.origin.x += t.origin.x + x;
            ink.origin.y += t.origin.y;
            boxes.push_back(ink);
        }
        i += length;
    }
    return boxes;
}

// Everything wrong with the texts of one drawing, one line each.
std::vector<std::string> fitProblems(const DisplayList& list, const std::vector<RecordingMeasurer::Record>& records,
                                     render::PangoTextMeasurer& fonts) {
    std::vector<std::string> problems;
    std::vector<const DrawTextCommand*> drawn;
    std::vector<size_t> index;
    for (size_t i = 0; i < list.commands.size(); ++i) {
        if (const auto* t = std::get_if<DrawTextCommand>(&list.commands[i])) {
            drawn.push_back(t);
            index.push_back(i);
        }
    }
    for (size_t at = 0; at < drawn.size();) {
        size_t count = 1;
        const auto* record = sourceOf(records, drawn, at, &count);
        if (!record) {
            problems.push_back("\"" + drawn[at]->text + "\" was drawn from no text the layout measured");
        } else {
            if (record->result.truncated) problems.push_back("\"" + record->source + "\" is cut short");
            for (const auto& line : wordBreaks(*record))
                problems.push_back("\"" + record->source + "\" is broken inside a word after \"" + line + "\"");
        }
        at += count;
    }
    const auto circles = rings(list);
    for (size_t k = 0; k < drawn.size(); ++k) {
        const DrawTextCommand& t = *drawn[k];
        if (t.text.find("…") != std::string::npos) problems.push_back("\"" + t.text + "\" ends in an ellipsis");
        CGRect ink = fonts.inkBounds(t.text, t.font);
        if (ink.size.width <= 0 || ink.size.height <= 0) continue;  // blanks leave no ink
        ink.origin.x += t.origin.x;
        ink.origin.y += t.origin.y;
        const std::string what = "\"" + t.text + "\" at " + describe(ink);
        // The run's box is a first test; where it fails, the letters' own boxes decide (a lower-case
        // letter next to a corner leaves that corner of the run's box empty).
        std::optional<std::vector<CGRect>> letters;
        auto letterBoxes = [&]() -> const std::vector<CGRect>& {
            if (!letters) letters = glyphBoxes(t, fonts);
            return *letters;
        };
        auto anyLetter = [&](const std::function<bool(const CGRect&)>& test) {
            if (!test(ink)) return false;
            return std::any_of(letterBoxes().begin(), letterBoxes().end(), test);
        };
        for (const auto& c : list.commands) {
            const auto* image = std::get_if<DrawImageCommand>(&c);
            if (image && anyLetter([&](const CGRect& r) { return overlaps(r, image->rect, 0.25); }))
                problems.push_back(what + " overlaps the image " + image->name + " at " + describe(image->rect));
        }
        for (const auto& link : list.links) {
            const bool label = index[k] >= link.firstCommand && index[k] < link.endCommand;
            if (!label && anyLetter([&](const CGRect& r) { return overlaps(r, link.rect, 0.25); }))
                problems.push_back(what + " overlaps the link " + link.url + " at " + describe(link.rect));
        }
        const CGPoint mid{ink.origin.x + ink.size.width / 2, ink.origin.y + ink.size.height / 2};
        for (const auto& ring : circles) {
            if (std::hypot(mid.x - ring.center.x, mid.y - ring.center.y) >= ring.outer) continue;  // not its ring
            auto reach = [&](const CGRect& r) {
                double farthest = 0;
                for (double x : {r.origin.x, r.origin.x + r.size.width})
                    for (double y : {r.origin.y, r.origin.y + r.size.height})
                        farthest = std::max(farthest, std::hypot(x - ring.center.x, y - ring.center.y));
                return farthest;
            };
            double farthest = reach(ink);
            if (farthest > ring.inner + 0.25) {
                farthest = 0;
                for (const auto& r : letterBoxes()) farthest = std::max(farthest, reach(r));
            }
            if (farthest > ring.inner + 0.25) {
                std::ostringstream s;
                s << what << " leaves the inner circle of its ring (radius " << std::round(ring.inner * 10) / 10
                  << ", reaches " << std::round(farthest * 10) / 10 << ")";
                problems.push_back(s.str());
            }
        }
    }
    return problems;
}

std::vector<std::string> appLanguages() {
    std::vector<std::string> codes;
    for (const auto& entry : fs::directory_iterator(std::string(JUSK_SOURCE_DIR) + "/resources"))
        if (entry.path().extension() == ".lproj") codes.push_back(entry.path().stem().string());
    std::sort(codes.begin(), codes.end());
    return codes;
}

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

// Texts that do not fit their place in a language without losing what they say: the title of a
// big ring is one line of about four and a half letter widths, and "net carbohydrates" has no
// word that short in these languages. Each names the drawn text and the fault it has; one that
// comes to fit is reported, so the list only holds what still needs a shorter design.
struct KnownMisfit {
    const char* language;
    const char* text;
    const char* fault;
};
const KnownMisfit kKnownMisfits[] = {
    {"fr", "Gluc. nets", "leaves the inner circle"},
    {"it", "Carbo netti", "leaves the inner circle"},
    {"pl", "Węgle netto", "leaves the inner circle"},
    {"pt", "Carbos líq.", "leaves the inner circle"},
    {"ro", "Carbo neți", "leaves the inner circle"},
    {"ru", "Чистые угл.", "leaves the inner circle"},
    {"ru", "Углеводы", "leaves the inner circle"},
    {"ru", "Голодание", "leaves the inner circle"},
    {"ru", "Прошлое голодание", "overlaps the image"},
};

const KnownMisfit* knownMisfit(const std::string& language, const std::string& problem) {
    for (const auto& m : kKnownMisfits) {
        // Appended: "\"" + text inserts at the front, which g++ 12 misreads as an overlapping copy
        // (-Wrestrict) once it is inlined.
        std::string opening(1, '"');
        opening += m.text;
        opening += "\" at ";
        if (language == m.language && problem.rfind(opening, 0) == 0 && problem.find(m.fault) != std::string::npos)
            return &m;
    }
    return nullptr;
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
    ASSERT_EQ(languages.size(), 16u);
    render::PangoTextMeasurer fonts;
    const auto allDays = days();
    const std::vector<std::optional<std::string>> oneCircleOptions = {"calories", "carbs", "protein",
                                                                      "fat",      "water", "fasting"};
    const std::vector<std::optional<std::string>> foodOptions = {"Recent", "Favorites"};
    int drawings = 0;
    std::set<const KnownMisfit*> seen;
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
                    const size_t variants = isFood ? food.size() : allDays.size();
                    for (size_t v = 0; v < variants; ++v) {
                        const Day* d = isFood ? nullptr : &allDays[v];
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
                            if (const KnownMisfit* known = knownMisfit(code, problem)) {
                                seen.insert(known);
                                continue;
                            }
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
    EXPECT_EQ(drawings, 16 * (7 * (3 + 6 + 2 + 2) + 2 * 2 * 2));
    for (const auto& m : kKnownMisfits) {
        EXPECT_TRUE(seen.count(&m)) << m.language << ": \"" << m.text << "\" fits now; take it off the known misfits";
    }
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
