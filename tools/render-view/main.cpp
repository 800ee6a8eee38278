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
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/render/CairoPlayer.h"
#include "platform/render/Renderer.h"
#include "widgets/BigFastingView.h"
#include "widgets/BigNutrientView.h"
#include "widgets/JuskCircle.h"
#include "widgets/LineView.h"
#include "widgets/MediumNutrientView.h"
#include "widgets/SmallNutrientView.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

using nlohmann::json;
using namespace ui;

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

foundation::NSDate gNow(800000000);

Color colour(const json& j) {
    std::string s = j.get<std::string>();
    if (s == "red") return Color::red;
    if (s == "clear") return Color::clear;
    double opacity = 1;
    if (auto at = s.find('@'); at != std::string::npos) {
        opacity = std::stod(s.substr(at + 1));
        s = s.substr(0, at);
    }
    return Color(s).opacity(opacity);
}

std::optional<foundation::NSDate> timer(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return gNow.dateByAddingTimeInterval(j[key].get<double>());
}

FastingCircleState state(const std::string& s) {
    if (s == "none") return FastingCircleState::none;
    if (s == "fasting") return FastingCircleState::fasting;
    if (s == "feeding") return FastingCircleState::feeding;
    throw UsageError("unknown fasting state \"" + s + "\"");
}

std::optional<std::string> optionalText(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return j[key].get<std::string>();
}

CircleSize centre(const json& j) {
    if (j.contains("small")) return CircleSize::small(j["small"].at(0), j["small"].at(1));
    if (j.contains("medium")) return CircleSize::medium(j["medium"].at(0), j["medium"].at(1), j["medium"].at(2));
    if (j.contains("big")) {
        const json& b = j["big"];
        return CircleSize::big(b.value("title", ""), b.value("eaten", ""), b.value("left", ""),
                               b.value("eatenText", ""), b.value("leftText", ""), b.value("percents", 0LL),
                               b.value("percentsText", ""));
    }
    if (j.contains("bigFasting")) {
        const json& f = j["bigFasting"];
        return CircleSize::bigFasting(f.value("title", ""), state(f.value("state", "none")),
                                      f.value("description", ""), f.value("remaining", ""), timer(f, "timer"));
    }
    throw UsageError("unknown centre view " + j.dump());
}

View view(const json& j) {
    if (!j.is_object() || j.size() != 1) throw UsageError("a view is an object with one key: " + j.dump());
    const std::string kind = j.begin().key();
    const json& v = j.begin().value();
    if (kind == "ring") {
        Circle c;
        for (const json& s : v.value("segments", json::array())) {
            c.segments.push_back({static_cast<int>(c.segments.size()), s.at(0).get<double>(), s.at(1).get<double>()});
        }
        c.overloadPct = v.value("overload", 0.0);
        c.backCircleColor = colour(v.value("track", json("WaterEmptyLine")));
        c.segmentCircleColor = colour(v.value("segment", json("Water")));
        if (!v.contains("centre")) {
            return BaseCircleView{c.segments,           c.overloadPct,         c.segmentOffset,   c.backCircleColor,
                                  c.segmentCircleColor, c.overloadCircleColor, c.backSegmentColor};
        }
        return JuskCircle{c, centre(v["centre"])};
    }
    if (kind == "line") {
        return LineView{v.value("pct", 0.0),
                        v.value("value", ""),
                        timer(v, "timer"),
                        v.value("describe", ""),
                        v.value("lineWidth", 20.0),
                        colour(v.value("progress", json("Water"))),
                        colour(v.value("background", json("WaterEmptyLine")))};
    }
    if (kind == "small" || kind == "medium" || kind == "big" || kind == "bigFasting") {
        if (kind == "bigFasting") {
            return BigFastingView{v.value("title", ""), optionalText(v, "description"), optionalText(v, "remaining"),
                                  timer(v, "timer"), state(v.value("state", "none"))};
        }
        return centre(j).centreView();
    }
    if (kind == "hstack" || kind == "vstack") {
        std::vector<View> children;
        for (const json& c : v.at("children")) children.push_back(view(c));
        std::optional<CGFloat> spacing;
        if (v.contains("spacing")) spacing = v["spacing"].get<double>();
        return kind == "hstack" ? HStack(VerticalAlignment::center, spacing, children)
                                : VStack(HorizontalAlignment::center, spacing, children);
    }
    if (kind == "frame") {
        std::optional<CGFloat> w, h;
        if (v.contains("width")) w = v["width"].get<double>();
        if (v.contains("height")) h = v["height"].get<double>();
        return view(v.at("child")).frame(w, h);
    }
    throw UsageError("unknown view \"" + kind + "\"");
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
        try {
            arguments.scale = std::stod(*s);
        } catch (...) {
            throw UsageError("option --scale: not a number: " + *s);
        }
        if (!(arguments.scale > 0)) throw UsageError("option --scale: must be positive");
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

json readDescription(const std::string& input) {
    try {
        if (input == "-") return json::parse(std::cin);
        std::ifstream in(input);
        if (!in) throw UsageError("cannot read " + input);
        return json::parse(in);
    } catch (const json::exception& e) {
        throw UsageError(input + ": " + e.what());
    }
}

// What the description draws: its background and view on its canvas, at its moment (gNow).
DisplayList layoutDescription(const json& description, const std::string& input, ColorScheme scheme) {
    CGSize canvas{170, 170};
    View content;
    std::optional<Color> background;
    try {
        if (description.contains("size")) canvas = {description["size"].at(0), description["size"].at(1)};
        if (description.contains("now")) gNow = foundation::NSDate(description["now"].get<double>());
        background = colour(description.value("background", json("LightBg")));
        content = view(description.at("view"));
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
