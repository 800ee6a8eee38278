// The asset catalogue as shipped: every colour and image the widgets and the host-app palette
// name is there, in both appearances, and the texts stay readable on the widget background.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kCatalog = fs::path(JUSK_SOURCE_DIR) / "resources" / "Assets.xcassets";

// Every colour that a widget draws with or that the host-app palette asks the catalogue for.
const std::set<std::string> kColors = {
    "CaloriesWidget", "CarbsWidget", "ProteinWidget", "FatWidget", "Fasting", "Main", "Water",
    "WaterEmptyLine", "Text", "LightText", "LightBg", "RedUniversal",
    "Subtext", "Clear", "Green", "Activity", "MainDisabled", "MainHighlighted", "MediumTone",
    "TextLight", "MediumToneOnlyLight", "RedDisabled", "RedHighlighted", "TextInverted", "Yellow",
    "PlansMain", "ButtonMain", "WidgetBackground", "WidgetLayer1", "WidgetLayer2", "WidgetLayer3",
    "WidgetBorder", "WaterForeground", "WaterBackground", "CaloriesUndefined",
};

// Images, and whether each is drawn as a template tinted by the view.
const std::vector<std::pair<std::string, bool>> kImages = {
    {"ios14_widget_close", true},          {"ios14_widget_play", true},
    {"ios14_widget_plus_small", true},     {"ios14_widget_plus", true},
    {"ios14_widget_barcode", true},        {"ios14_widget_quick_food", true},
    {"ios14_widget_radio_button", true},   {"ios14_widget_water_cup_small", false},
    {"ios14_widget_water_cup_medium", false}, {"ios14_widget_water_cup_large", false},
    {"ios14_widget_water_bottle", false},  {"ios14_widget_water_bottle_large", false},
    {"search_icon_pencil", false},
};

struct RGBA { double r, g, b, a; };
struct Appearances { RGBA light, dark; };

json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return json::parse(in);
}

RGBA components(const json& color) {
    const json& c = color.at("components");
    auto num = [&](const char* k) { return std::stod(c.at(k).get<std::string>()); };
    return {num("red"), num("green"), num("blue"), num("alpha")};
}

Appearances readColor(const std::string& name) {
    json doc = readJson(kCatalog / (name + ".colorset") / "Contents.json");
    std::optional<RGBA> light, dark;
    for (const json& entry : doc.at("colors")) {
        EXPECT_EQ(entry.at("color").at("color-space"), "srgb") << name;
        bool isDark = false;
        if (entry.contains("appearances")) {
            for (const json& a : entry["appearances"]) {
                isDark |= a.at("appearance") == "luminosity" && a.at("value") == "dark";
            }
        }
        (isDark ? dark : light) = components(entry.at("color"));
    }
    if (!light || !dark) throw std::runtime_error(name + " lacks a light or a dark variant");
    return {*light, *dark};
}

double relativeLuminance(const RGBA& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const RGBA& a, const RGBA& b) {
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` at `opacity` over an opaque `under`.
RGBA over(const RGBA& top, double opacity, const RGBA& under) {
    auto mix = [&](double t, double u) { return t * opacity + u * (1 - opacity); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 1};
}

}  // namespace

TEST(AssetCatalog, EveryColourHasBothAppearancesInRange) {
    for (const auto& name : kColors) {
        SCOPED_TRACE(name);
        Appearances c = readColor(name);
        for (const RGBA& v : {c.light, c.dark}) {
            for (double x : {v.r, v.g, v.b, v.a}) {
                EXPECT_GE(x, 0.0);
                EXPECT_LE(x, 1.0);
            }
            EXPECT_EQ(v.a, name == "Clear" ? 0.0 : 1.0);
        }
    }
}

// WCAG 2 contrast ratios: 4.5:1 for text, 3:1 for the rings and bars against the background,
// and the bar texts against the tinted tracks they are drawn on.
TEST(AssetCatalog, TextAndGraphicsContrastInBothAppearances) {
    struct Pair { const char* fg; const char* bg; double bgOpacity; double minimum; };
    const Pair pairs[] = {
        {"Text", "LightBg", 1, 4.5},          {"LightText", "LightBg", 1, 4.5},
        {"Main", "LightBg", 1, 4.5},          {"RedUniversal", "LightBg", 1, 4.5},
        {"Subtext", "LightBg", 1, 4.5},       {"TextLight", "LightBg", 1, 4.5},
        {"Text", "WidgetBackground", 1, 4.5}, {"TextInverted", "ButtonMain", 1, 4.5},
        {"Text", "WaterEmptyLine", 1, 4.5},   {"Text", "Fasting", 0.2, 4.5},
        {"Text", "Main", 0.2, 4.5},
        // Bar texts also cross the filled part of the water and fasting lines.
        {"Text", "Water", 1, 3.0},            {"Text", "Fasting", 1, 3.0},
        {"Text", "Main", 1, 3.0},
        {"CaloriesWidget", "LightBg", 1, 3.0}, {"CarbsWidget", "LightBg", 1, 3.0},
        {"ProteinWidget", "LightBg", 1, 3.0},  {"FatWidget", "LightBg", 1, 3.0},
        {"Fasting", "LightBg", 1, 3.0},        {"Water", "LightBg", 1, 3.0},
    };
    const Appearances background = readColor("LightBg");
    for (const auto& p : pairs) {
        Appearances fg = readColor(p.fg), bg = readColor(p.bg);
        RGBA bgLight = over(bg.light, p.bgOpacity, background.light);
        RGBA bgDark = over(bg.dark, p.bgOpacity, background.dark);
        EXPECT_GE(contrast(fg.light, bgLight), p.minimum) << p.fg << " on " << p.bg << ", light";
        EXPECT_GE(contrast(fg.dark, bgDark), p.minimum) << p.fg << " on " << p.bg << ", dark";
    }
}

// The contrast arithmetic itself, on the reference points of the WCAG definition.
TEST(AssetCatalog, ContrastFormula) {
    EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-9);
    EXPECT_NEAR(contrast({1, 1, 1, 1}, {1, 1, 1, 1}), 1.0, 1e-9);
    EXPECT_NEAR(contrast({118 / 255.0, 118 / 255.0, 118 / 255.0, 1}, {1, 1, 1, 1}), 4.54, 0.01);
}

TEST(AssetCatalog, EveryImageIsASizedSvg) {
    const std::regex sizeAttr(R"re(<svg[^>]*\swidth="([0-9.]+)"[^>]*\sheight="([0-9.]+)"[^>]*\sviewBox="0 0 ([0-9.]+) ([0-9.]+)")re");
    for (const auto& [name, isTemplate] : kImages) {
        SCOPED_TRACE(name);
        fs::path dir = kCatalog / (name + ".imageset");
        json doc = readJson(dir / "Contents.json");
        ASSERT_EQ(doc.at("images").size(), 1u);
        std::string file = doc["images"][0].at("filename");
        EXPECT_EQ(fs::path(file).extension(), ".svg");
        std::ifstream in(dir / file);
        ASSERT_TRUE(in) << file;
        std::string svg((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        ASSERT_TRUE(std::regex_search(svg, m, sizeAttr)) << "no width, height and view box";
        // One view-box unit is one point, so the icon draws at its own size without scaling.
        EXPECT_EQ(m[1], m[3]);
        EXPECT_EQ(m[2], m[4]);
        EXPECT_GE(std::stod(m[1]), 14.0);
        std::string intent = doc.value("properties", json::object()).value("template-rendering-intent", "");
        EXPECT_EQ(intent, isTemplate ? "template" : "original");
    }
}
