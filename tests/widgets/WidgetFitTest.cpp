// Every widget in every family and configuration, in every app language, drawn with the real fonts
// to display lists over the days a user meets (the extremes of each amount, duration and state it
// shows): a text must fit where the layout puts it. It may not be cut short ("…"), broken inside a
// word, part a number from what follows it ("16 h 30 / min"), carry two blanks where one is meant,
// be drawn over an icon or over a tap target it is not the label of, nor leave the inner circle of
// the ring it is centred in. Each fault names the language, the widget, the day and the text, so
// a translation that does not fit can be reworded.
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
#include <map>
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

// What a day's drawing is meant to reach: a widget is drawn over the days that vary what it shows.
enum Shows : unsigned { kNutrients = 1, kWater = 2, kFasting = 4 };

struct Day {
    std::string name;
    FourCirclesWidgetData data;
    unsigned shows;
};

// How much of the day's goals was eaten: nothing, part, past them, or far past them (amounts with
// as many digits as they can have).
enum class Eaten { nothing, part, over, farOver };

FastingData fast(double startAgo, double hours, bool ended, bool feeding) {
    FastingData f;
    f.startDate = kNow.dateByAddingTimeInterval(-startAgo);
    f.endDate = f.startDate.dateByAddingTimeInterval(hours * kHour);
    f.goal = static_cast<int64_t>(hours);
    f.isEnded = ended;
    f.isFeeding = feeding;
    f.absolutePercent = startAgo / (hours * kHour);
    f.percent = std::min(f.absolutePercent, 1.0);
    return f;
}

// A fast that ended `endedAgo` before now after lasting `lasted`.
FastingData endedFast(double endedAgo, double lasted, int64_t goal) {
    FastingData f = fast(endedAgo + lasted, static_cast<double>(goal), true, false);
    f.endDate = kNow.dateByAddingTimeInterval(-endedAgo);
    return f;
}

FourCirclesWidgetData day(Eaten eaten, EnergyUnit energy) {
    FourCirclesWidgetData d;
    d.settings.energyUnit = energy;
    d.settings.waterUnit = WaterUnit::ml;
    d.settings.isWaterWidgetOn = true;
    d.settings.isFastingWidgetOn = true;
    const bool over = eaten == Eaten::over || eaten == Eaten::farOver;
    d.settings.isNetCarbsOn = !over;
    d.settings.isMealBreakdownOn = over;
    d.settings.isCalculatorFinished = true;
    d.settings.isCarbsPriority = eaten != Eaten::over;
    d.settings.lastWaterServing = WaterPortion::medium;
    const double kJ = energy == EnergyUnit::kJ ? 4.184 : 1;
    // What was eaten of each goal: calories, carbs, protein, fat.
    const double part[4][4] = {
        {0, 0, 0, 0}, {1386, 18.2, 96, 104}, {2386, 38.4, 148, 188}, {4386, 138.4, 248, 318}};
    const double* e = part[static_cast<int>(eaten)];
    // A nutrient's share of the energy eaten, in percent.
    const auto share = [&](double grams, double kcalPerGram) {
        return static_cast<int64_t>(e[0] > 0 ? grams * kcalPerGram / e[0] * 100 : 0);
    };
    d.caloriesData = nutrient(NutrientType::calories, 1950 * kJ, e[0] * kJ, std::nullopt);
    d.carbsData = nutrient(NutrientType::carbs, 25, e[1], share(e[1], 4));
    d.proteinData = nutrient(NutrientType::protein, 110, e[2], share(e[2], 4));
    d.fatData = nutrient(NutrientType::fat, 140, e[3], share(e[3], 9));
    d.waterData = WaterData{1187, 2500};
    d.fastingData = fast(5 * kHour + 17 * kMinute, 16, false, false);
    return d;
}

std::vector<Day> days() {
    std::vector<Day> out;
    auto add = [&](std::string name, FourCirclesWidgetData d, unsigned shows) {
        out.push_back({std::move(name), FourCirclesWidgetData::withDate(d, kNow), shows});
    };

    // Every energy unit, from nothing eaten to every goal far exceeded.
    const std::pair<EnergyUnit, const char*> energies[] = {
        {EnergyUnit::kcal, "kcal"}, {EnergyUnit::cal, "Cal"}, {EnergyUnit::kJ, "kJ"}};
    const std::pair<Eaten, const char*> eatens[] = {{Eaten::nothing, "nothing eaten"},
                                                    {Eaten::part, "part eaten"},
                                                    {Eaten::over, "goals passed"},
                                                    {Eaten::farOver, "goals far exceeded"}};
    for (const auto& [energy, unit] : energies)
        for (const auto& [eaten, what] : eatens) add(std::string(what) + " in " + unit, day(eaten, energy), kNutrients);

    // Water in each unit, from nothing drunk on a goal of up to 4 L to well over it; amounts in the
    // unit the user chose, as the host app stores them.
    struct Water {
        WaterUnit unit;
        const char* name;
        double goal, left;
    };
    const Water waters[] = {
        {WaterUnit::ml, "nothing drunk of 4000 ml", 4000, 4000},
        {WaterUnit::ml, "1187 ml left of 2500 ml", 2500, 1187},
        {WaterUnit::ml, "1 ml left", 2000, 1},
        {WaterUnit::ml, "goal met in ml", 3000, 0},
        {WaterUnit::ml, "3850 ml over 4000 ml", 4000, -3850},
        {WaterUnit::flOz, "nothing drunk of 135.3 oz", 135.3, 135.3},
        {WaterUnit::flOz, "40.6 oz left of 84.5 oz", 84.5, 40.6},
        {WaterUnit::flOz, "1 oz over", 67.6, -1},
        {WaterUnit::flOz, "118.7 oz over 135.3 oz", 135.3, -118.7},
        {WaterUnit::cup, "nothing drunk of 10.6 cups", 10.57, 10.57},
        {WaterUnit::cup, "nothing drunk of 16.9 cups", 16.91, 16.91},
        {WaterUnit::cup, "14.5 cups left", 16.91, 14.5},
        {WaterUnit::cup, "nothing drunk of 20 cups", 20, 20},
        {WaterUnit::cup, "1 cup left", 8, 1},
        {WaterUnit::cup, "0.4 cups left", 10, 0.4},
        {WaterUnit::cup, "13 cups over 12", 12, -13},
        {WaterUnit::cup, "8.1 cups over 16.9", 16.91, -8.09},
    };
    for (const auto& w : waters) {
        FourCirclesWidgetData d = day(Eaten::part, EnergyUnit::kcal);
        d.settings.waterUnit = w.unit;
        d.settings.lastWaterServing = w.left < 0 ? WaterPortion::large : WaterPortion::small;
        d.waterData = WaterData{w.left, w.goal};
        add(std::string("water: ") + w.name, d, kWater);
    }

    // Fasts of 1 to 99 hours, running, past their goal, eating windows, and fasts that ended minutes,
    // hours and days ago, with hours and minutes that are not round.
    struct Fast {
        const char* name;
        std::optional<FastingData> fasting;
    };
    FastingData elsewhere = endedFast(4 * kDay + 3 * kHour + 37 * kMinute, 99 * kHour + 59 * kMinute, 99);
    elsewhere.startOffset = -5;
    elsewhere.endOffset = 5.5;
    const Fast fasts[] = {
        {"1 h fast begun 23 min ago", fast(23 * kMinute, 1, false, false)},
        {"16 h fast 5 h 17 min in", fast(5 * kHour + 17 * kMinute, 16, false, false)},
        {"99 h fast 3 d 7 h 41 min in", fast(3 * kDay + 7 * kHour + 41 * kMinute, 99, false, false)},
        {"16 h fast 2 h 23 min past its goal", fast(18 * kHour + 23 * kMinute, 16, false, false)},
        {"1 h fast 22 h past its goal", fast(23 * kHour + 7 * kMinute, 1, false, false)},
        {"8 h eating window 3 h 10 min in", fast(3 * kHour + 10 * kMinute, 8, true, true)},
        {"23 h eating window past its end", fast(23 * kHour + 49 * kMinute, 23, true, true)},
        {"fast ended 7 min ago", endedFast(7 * kMinute, 16 * kHour + 3 * kMinute, 16)},
        {"fast ended 5 h 17 min ago", endedFast(5 * kHour + 17 * kMinute, 20 * kHour + 43 * kMinute, 20)},
        {"fast ended 47 h 59 min ago", endedFast(47 * kHour + 59 * kMinute, 1 * kHour + 1 * kMinute, 1)},
        {"fast ended 2 d 13 h 8 min ago",
         endedFast(2 * kDay + 13 * kHour + 8 * kMinute, 36 * kHour + 30 * kMinute, 36)},
        {"99 h fast ended 4 d 3 h 37 min ago, recorded in other zones", elsewhere},
        {"no fast", std::nullopt},
    };
    for (const auto& f : fasts) {
        FourCirclesWidgetData d = day(Eaten::part, EnergyUnit::kcal);
        d.fastingData = f.fasting;
        add(f.name, d, kFasting);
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

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

struct LineBreak {
    std::string line;  // the text of the line before the break
    bool inAmount;     // a number parted from what follows it (its unit, or the rest of a duration or date)
};

// Where a layout broke a line inside a word or an amount, empty when it did neither.
std::vector<LineBreak> wordBreaks(const RecordingMeasurer::Record& record) {
    std::vector<LineBreak> breaks;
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
        size_t end = pos;  // the end of the line's last word
        while (end > 0 && isBreakSpace(codePointBefore(src, end))) {
            do --end;
            while (end > 0 && (static_cast<unsigned char>(src[end]) & 0xC0) == 0x80);
        }
        if (end > 0 && isDigit(codePointBefore(src, end))) {
            breaks.push_back({line, true});
            continue;
        }
        if (isBreakSpace(before) || isBreakSpace(after) || isBreakAfter(before) || isIdeographic(before) ||
            isIdeographic(after))
            continue;
        breaks.push_back({line, false});
    }
    return breaks;
}

// Two blanks in a row, where one is meant (a no-break space counts as a blank).
bool hasDoubleSpace(const std::string& s) {
    bool blank = false;
    for (size_t i = 0; i < s.size();) {
        size_t length = 1;
        const char32_t c = codePointAt(s, i, &length);
        const bool isBlank = c == ' ' || c == 0xA0 || c == 0x202F;
        if (isBlank && blank) return true;
        blank = isBlank;
        i += length;
    }
    return false;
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
            for (const auto& b : wordBreaks(*record))
                problems.push_back("\"" + record->source + "\" is broken inside " +
                                   (b.inAmount ? "an amount" : "a word") + " after \"" + b.line + "\"");
            if (hasDoubleSpace(record->source)) problems.push_back("\"" + record->source + "\" has a double space");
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

// What a widget in a family and option shows of a day.
unsigned showsOf(const std::string& kind, widgetkit::WidgetFamily family, const std::optional<std::string>& option) {
    if (kind == "FourCirclesWidget")
        return family == widgetkit::WidgetFamily::systemSmall ? kNutrients : kNutrients | kWater | kFasting;
    if (kind == "WaterWidget") return kWater;
    if (kind == "FastingWidget") return kFasting;
    if (kind == "OneCircleWidget") return option == "water" ? kWater : option == "fasting" ? kFasting : kNutrients;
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
    ASSERT_EQ(languages.size(), 16u);
    render::PangoTextMeasurer fonts;
    const auto allDays = days();
    const std::vector<std::optional<std::string>> oneCircleOptions = {"calories", "carbs", "protein",
                                                                      "fat",      "water", "fasting"};
    const std::vector<std::optional<std::string>> foodOptions = {"Recent", "Favorites"};
    size_t drawings = 0;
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
