// render-view: draws one piece of the ring and line kit from a small JSON description, so that a
// piece can be looked at on its own.
//
//   render-view DESCRIPTION.json --out FILE [--scale 3] [--appearance light|dark] [--format png|svg|tree]
//
// A description names a canvas, an optional background colour and one view:
//
//   {"size": [150, 150], "background": "LightBg", "view":
//     {"ring": {"segments": [[0, 0.3], [0.3, 0.55]], "overload": 0, "track": "WaterEmptyLine",
//               "segment": "Water", "centre": {"big": {"title": "Water", "eaten": "1.2 l",
//               "left": "0.8 l", "eatenText": "drunk", "leftText": "left", "percents": 60,
//               "percentsText": " of goal"}}}}}
//   ("percentsText" is the words after the percent; the sign goes where the language puts it.)
//
// Views: "ring" (with "centre" one of the centre views below, default none), "line" ({"pct",
// "value", "timer", "describe", "lineWidth", "progress", "background"}), "small" [title,
// subtitle], "medium" [title, value, subValue], "big" {as above}, "bigFasting" {"title",
// "state": none|fasting|feeding, "description", "remaining", "timer"}, and "hstack" / "vstack"
// {"spacing", "children": [...]}, "frame" {"width", "height", "child"}. A timer is given in
// seconds from the moment shown ("now", seconds since 2001, default 800000000): negative counts
// up. Colours are asset names, optionally with "@opacity" ("Fasting@0.2"), or "red" or "clear".
// Unknown views, malformed values or an --out that takes no file: one line on standard error and
// exit status 2.
//
// A description is read as the widget extension reads its input, so a hostile one costs no more
// than a real one: nesting as deep as the extension's JSON reader allows and views at most
// kMaxViewDepth deep; a canvas no larger than the largest widget's side; --scale above 0 and at
// most the extension's cap; every number finite and within the range its kind can show (refused
// otherwise); each text cut to what one line of a widget can ever show. An --out that names
// something other than a regular file (a folder, a device, a FIFO, a socket, or a link to one) is
// never replaced.
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/GraphemeClusters.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/render/CairoPlayer.h"
#include "platform/render/Renderer.h"
#include "platform/widgetkit/NSExtensionMain.h"
#include "widgets/BigFastingView.h"
#include "widgets/BigNutrientView.h"
#include "widgets/JuskCircle.h"
#include "widgets/LineView.h"
#include "widgets/MediumNutrientView.h"
#include "widgets/SmallNutrientView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

using nlohmann::json;
using namespace ui;

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

foundation::NSDate gNow(800000000);

// Views nested deeper than this are refused: no widget nests its views a tenth as deep, and the
// layout walks them recursively.
constexpr int kMaxViewDepth = 64;

// The ranges a description's numbers may take, by what they mean. Past them a number could only
// overflow a conversion or ask for a drawing nobody can look at.
struct Range {
    double lowest;
    double highest;
};
constexpr Range kFraction{-1000, 1000};      // a ring's segment ends and overload, a line's filled part
constexpr Range kLength{-10000, 10000};      // spacing, widths and heights in points
constexpr Range kSeconds{-1e10, 1e10};       // timers and the moment shown (three centuries each way)
constexpr Range kPercents{-1e15, 1e15};      // whole percents, shown as they are
constexpr Range kOpacity{0, 1};

// A view's JSON as a complaint echoes it: its start only, so that one line stays short.
std::string shown(const json& j) {
    std::string text = foundation::JSONSerialization::answerText(j);
    constexpr size_t kShown = 120;
    if (text.size() <= kShown) return text;
    return std::string(foundation::prefixOfGraphemeClusters(text, kShown)) + "…";
}

// A finite number within `range`, or a usage error naming `what`.
double checkedNumber(const json& j, const std::string& what, Range range) {
    if (!j.is_number()) throw UsageError(what + ": not a number: " + shown(j));
    const double value = j.get<double>();
    if (!std::isfinite(value) || value < range.lowest || value > range.highest) {
        std::ostringstream complaint;
        complaint << what << ": a number from " << range.lowest << " to " << range.highest << ", not " << shown(j);
        throw UsageError(complaint.str());
    }
    return value;
}

double number(const json& j, const char* key, double fallback, Range range) {
    if (!j.contains(key)) return fallback;
    return checkedNumber(j[key], key, range);
}

// A text of the description, cut to what one line of a widget can ever show (as the layout cuts
// every text), so that its cost follows what is drawn, not what was given.
std::string text(const json& j) {
    const std::string& whole = j.get_ref<const std::string&>();
    return std::string(foundation::prefixOfGraphemeClusters(whole, Text::maxGraphemesPerLine));
}

std::string text(const json& j, const char* key) {
    if (!j.contains(key)) return "";
    if (!j[key].is_string()) throw UsageError(std::string(key) + ": not a text: " + shown(j[key]));
    return text(j[key]);
}

Color colour(const json& j) {
    std::string s = text(j);
    if (s == "red") return Color::red;
    if (s == "clear") return Color::clear;
    double opacity = 1;
    if (auto at = s.find('@'); at != std::string::npos) {
        const std::string given = s.substr(at + 1);
        try {
            size_t used = 0;
            opacity = std::stod(given, &used);
            if (used != given.size()) throw UsageError("");
        } catch (...) {
            throw UsageError("colour \"" + s + "\": the opacity after @ is not a number");
        }
        opacity = checkedNumber(json(opacity), "colour \"" + s + "\" opacity", kOpacity);
        s = s.substr(0, at);
    }
    return Color(s).opacity(opacity);
}

std::optional<foundation::NSDate> timer(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return gNow.dateByAddingTimeInterval(checkedNumber(j[key], key, kSeconds));
}

FastingCircleState state(const std::string& s) {
    if (s == "none") return FastingCircleState::none;
    if (s == "fasting") return FastingCircleState::fasting;
    if (s == "feeding") return FastingCircleState::feeding;
    throw UsageError("unknown fasting state \"" + s + "\"");
}

std::optional<std::string> optionalText(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return text(j, key);
}

CircleSize centre(const json& j) {
    if (j.contains("small")) return CircleSize::small(text(j["small"].at(0)), text(j["small"].at(1)));
    if (j.contains("medium")) {
        return CircleSize::medium(text(j["medium"].at(0)), text(j["medium"].at(1)), text(j["medium"].at(2)));
    }
    if (j.contains("big")) {
        const json& b = j["big"];
        // Whole percents, as the widgets show them: the fraction is dropped.
        const auto percents = static_cast<long long>(number(b, "percents", 0, kPercents));
        return CircleSize::big(text(b, "title"), text(b, "eaten"), text(b, "left"), text(b, "eatenText"),
                               text(b, "leftText"), percents, text(b, "percentsText"));
    }
    if (j.contains("bigFasting")) {
        const json& f = j["bigFasting"];
        return CircleSize::bigFasting(text(f, "title"), state(f.value("state", "none")), text(f, "description"),
                                      text(f, "remaining"), timer(f, "timer"));
    }
    throw UsageError("unknown centre view " + shown(j));
}

View view(const json& j, int depth) {
    if (depth > kMaxViewDepth) throw UsageError("views nested deeper than " + std::to_string(kMaxViewDepth));
    if (!j.is_object() || j.size() != 1) throw UsageError("a view is an object with one key: " + shown(j));
    const std::string kind = j.begin().key();
    const json& v = j.begin().value();
    if (kind == "ring") {
        Circle c;
        for (const json& s : v.value("segments", json::array())) {
            c.segments.push_back({static_cast<int>(c.segments.size()), checkedNumber(s.at(0), "segments", kFraction),
                                  checkedNumber(s.at(1), "segments", kFraction)});
        }
        c.overloadPct = number(v, "overload", 0.0, kFraction);
        c.backCircleColor = colour(v.value("track", json("WaterEmptyLine")));
        c.segmentCircleColor = colour(v.value("segment", json("Water")));
        if (!v.contains("centre")) {
            return BaseCircleView{c.segments,           c.overloadPct,         c.segmentOffset,   c.backCircleColor,
                                  c.segmentCircleColor, c.overloadCircleColor, c.backSegmentColor};
        }
        return JuskCircle{c, centre(v["centre"])};
    }
    if (kind == "line") {
        return LineView{number(v, "pct", 0.0, kFraction),
                        text(v, "value"),
                        timer(v, "timer"),
                        text(v, "describe"),
                        number(v, "lineWidth", 20.0, kLength),
                        colour(v.value("progress", json("Water"))),
                        colour(v.value("background", json("WaterEmptyLine")))};
    }
    if (kind == "small" || kind == "medium" || kind == "big" || kind == "bigFasting") {
        if (kind == "bigFasting") {
            return BigFastingView{text(v, "title"), optionalText(v, "description"), optionalText(v, "remaining"),
                                  timer(v, "timer"), state(v.value("state", "none"))};
        }
        return centre(j).centreView();
    }
    if (kind == "hstack" || kind == "vstack") {
        std::vector<View> children;
        for (const json& c : v.at("children")) children.push_back(view(c, depth + 1));
        std::optional<CGFloat> spacing;
        if (v.contains("spacing")) spacing = checkedNumber(v["spacing"], "spacing", kLength);
        return kind == "hstack" ? HStack(VerticalAlignment::center, spacing, children)
                                : VStack(HorizontalAlignment::center, spacing, children);
    }
    if (kind == "frame") {
        std::optional<CGFloat> w, h;
        if (v.contains("width")) w = checkedNumber(v["width"], "width", kLength);
        if (v.contains("height")) h = checkedNumber(v["height"], "height", kLength);
        return view(v.at("child"), depth + 1).frame(w, h);
    }
    throw UsageError("unknown view \"" + std::string(foundation::prefixOfGraphemeClusters(kind, 120)) + "\"");
}

// The command line, checked.
struct Arguments {
    std::string input;  // the description's file, or "-" for standard input
    std::string out;
    std::string format;
    double scale = 3;
    ColorScheme scheme = ColorScheme::light;
};

Arguments readArguments(int argc, char** argv) {
    std::string error;
    const auto line = foundation::readCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                  {"--out", "--scale", "--appearance", "--format"}, error);
    if (!line) throw UsageError(error);
    if (line->positional.size() > 1) throw UsageError("more than one description given");
    Arguments arguments;
    arguments.input = line->positional.empty() ? std::string() : line->positional[0];
    arguments.out = line->option("--out").value_or("");
    arguments.format = line->option("--format").value_or("png");
    const std::string& format = arguments.format;
    if (format != "png" && format != "svg" && format != "tree")
        throw UsageError("option --format: png, svg or tree, not " + format);
    if (auto s = line->option("--scale")) {
        // The extension's own reading of --scale, with its cap.
        const std::optional<double> scale = widgetkit::drawingScale(*s);
        if (!scale) {
            std::ostringstream complaint;
            complaint << "option --scale: a number above 0 and at most " << widgetkit::kMaxDrawingScale
                      << ", not " << *s;
            throw UsageError(complaint.str());
        }
        arguments.scale = *scale;
    }
    if (auto s = line->option("--appearance")) {
        if (*s == "light") arguments.scheme = ColorScheme::light;
        else if (*s == "dark") arguments.scheme = ColorScheme::dark;
        else throw UsageError("option --appearance: light or dark, not " + *s);
    }
    if (arguments.input.empty()) {
        throw UsageError("usage: render-view DESCRIPTION.json --out FILE [--scale N] [--appearance light|dark] "
                         "[--format png|svg|tree]");
    }
    if (arguments.out.empty() && format != "tree") throw UsageError("option --out is needed for " + format);
    return arguments;
}

// The description, read by the extension's JSON reader: valid UTF-8, nesting within its limit.
json readDescription(const std::string& input) {
    std::string bytes;
    if (input == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in) throw UsageError("cannot read " + input);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto read = foundation::JSONSerialization::JSONObjectWithData(bytes);
    if (!read) throw UsageError(input + ": " + read.error);
    return std::move(*read.object);
}

// The largest canvas side a widget is given: a description's canvas is no larger.
CGFloat largestCanvasSide() {
    CGFloat side = 0;
    for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge,
                        WidgetFamily::systemExtraLarge, WidgetFamily::accessoryCircular,
                        WidgetFamily::accessoryRectangular, WidgetFamily::accessoryInline}) {
        side = std::max({side, widgetSize(family).width, widgetSize(family).height});
    }
    return side;
}

// What the description draws: its background and view on its canvas, at its moment (gNow).
DisplayList layoutDescription(const json& description, const std::string& input, ColorScheme scheme) {
    CGSize canvas{170, 170};
    View content;
    std::optional<Color> background;
    try {
        if (!description.is_object()) throw UsageError(input + ": a description is an object");
        if (description.contains("size")) {
            const Range side{1, largestCanvasSide()};
            canvas = {checkedNumber(description["size"].at(0), "size", side),
                      checkedNumber(description["size"].at(1), "size", side)};
        }
        if (description.contains("now")) gNow = foundation::NSDate(number(description, "now", 0, kSeconds));
        background = colour(description.value("background", json("LightBg")));
        content = view(description.at("view"), 1);
    } catch (const json::exception& e) {
        throw UsageError(input + ": " + e.what());
    }

    EnvironmentValues env;
    env.colorScheme = scheme;
    env.date = gNow;
    View picture = ZStack({View(*background), content});
    return render::layout(picture, canvas, env);
}

// An --out that takes no file is a fault of the command line, as the extension has it.
void write(const DisplayList& list, const Arguments& arguments) {
    const std::string& out = arguments.out;
    // Said before drawing; the write itself refuses such a target too, should one appear meanwhile.
    if (!out.empty()) {
        const auto status = foundation::currentFileSystem()->status(out);
        if (status.exists() && !status.regular()) throw UsageError("option --out: not a regular file: " + out);
    }
    if (arguments.format == "tree") {
        std::string dump = list.dump();
        std::string error;
        if (out.empty()) {
            std::cout << dump;
        } else if (!foundation::writeFileAtomically(out, dump, &error)) {
            throw UsageError("option --out: " + error);
        }
        return;
    }
    bool ok = arguments.format == "png" ? render::writePNG(list, arguments.scale, out) : render::writeSVG(list, out);
    if (!ok) throw UsageError("option --out: cannot write " + out);
}

int run(int argc, char** argv) {
    const Arguments arguments = readArguments(argc, argv);
    const json description = readDescription(arguments.input);
    write(layoutDescription(description, arguments.input, arguments.scheme), arguments);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // Usage errors and descriptions that do not read: the message may echo any bytes given.
        std::cerr << "render-view: " << foundation::printableText(e.what()) << "\n";
        return 2;
    }
}
