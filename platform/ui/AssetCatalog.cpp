#include "platform/ui/AssetCatalog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

// 1 MiB, for the catalogue's Contents.json files and drawings alike: ours are a few kilobytes.
constexpr size_t kMaxCatalogFileBytes = 1u << 20;

std::optional<nlohmann::json> readJSON(const fs::path& path) {
  auto contents = foundation::readRegularFile(path, kMaxCatalogFileBytes);
  if (!contents.bytes) return std::nullopt;
  auto json = nlohmann::json::parse(*contents.bytes, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

// One colour component as the editor writes it: a fraction when it has a decimal point ("0.345",
// 0.5), else a count from 0 to 255 ("0xFF", "199", 128). Alpha is a fraction even without a
// point ("1" is opaque) unless it is hexadecimal or above 1.
std::optional<double> component(const nlohmann::json& value, bool alpha) {
  auto counted = [alpha](double v) { return alpha && v <= 1.0 ? v : v / 255.0; };
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number()) return counted(value.get<double>());
  if (!value.is_string()) return std::nullopt;
  const std::string s = value.get<std::string>();
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    unsigned long v = 0;
    auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return static_cast<double>(v) / 255.0;
  }
  // from_chars rather than strtod: the reading must not depend on the process's locale.
  const char* first = s.data();
  if (!s.empty() && s[0] == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || first == end) return std::nullopt;
  if (s.find_first_of(".eE") != std::string::npos) return v;
  return counted(v);
}

double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// What one entry of a colour set says: components (already sRGB), or a system colour with both
// of its appearances, or why it cannot be used.
struct ParsedColor {
  std::optional<RGBA> rgba;
  std::optional<std::pair<RGBA, RGBA>> system;
  std::string problem;
};

ParsedColor parseColor(const nlohmann::json& color) {
  ParsedColor parsed;
  if (!color.is_object()) {
    parsed.problem = "its color is not an object";
    return parsed;
  }
  if (color.contains("reference")) {
    const std::string reference = color["reference"].get<std::string>();
    const std::string platform = color.value("platform", "ios");
    if (platform != "ios") {
      parsed.problem = "it refers to system color '" + reference + "' of platform '" + platform + "'";
    } else if (auto system = systemColor(reference)) {
      parsed.system = *system;
    } else {
      parsed.problem = "it refers to unknown system color '" + reference + "'";
    }
    return parsed;
  }
  if (!color.contains("components") || !color["components"].is_object()) {
    parsed.problem = "it has no components";
    return parsed;
  }
  const auto& c = color["components"];
  const std::string space = color.value("color-space", "srgb");
  auto read = [&](const char* key, bool alpha = false) -> std::optional<double> {
    if (!c.contains(key)) return std::nullopt;
    return component(c[key], alpha);
  };
  const auto alpha = c.contains("alpha") ? read("alpha", true) : std::optional<double>(1.0);
  if (!alpha) {
    parsed.problem = "its alpha cannot be read";
    return parsed;
  }
  RGBA rgba;
  if (space == "gray-gamma-22" || space == "extended-gray") {
    const auto white = read("white");
    if (!white) {
      parsed.problem = "its white component cannot be read";
      return parsed;
    }
    rgba.red = rgba.green = rgba.blue = srgbFromGrayGamma22(*white);
  } else {
    const auto r = read("red"), g = read("green"), b = read("blue");
    if (!r || !g || !b) {
      parsed.problem = "its red, green and blue components cannot be read";
      return parsed;
    }
    rgba = {*r, *g, *b, 1};
    if (space == "display-p3") {
      rgba = srgbFromDisplayP3(rgba);
    } else if (space == "extended-linear-srgb") {
      rgba = srgbFromLinearSRGB(rgba);
    } else if (space != "srgb" && space != "extended-srgb") {
      parsed.problem = "its color space '" + space + "' is not one this catalogue reads";
      return parsed;
    }
  }
  // Wide-gamut and extended colours beyond sRGB are drawn as the nearest colour sRGB has.
  parsed.rgba = RGBA{clamp01(rgba.red), clamp01(rgba.green), clamp01(rgba.blue), clamp01(*alpha)};
  return parsed;
}

bool isDarkVariant(const nlohmann::json& entry) {
  if (!entry.contains("appearances") || !entry["appearances"].is_array()) return false;
  for (const auto& a : entry["appearances"]) {
    if (a.is_object() && a.value("appearance", "") == "luminosity" && a.value("value", "") == "dark") {
      return true;
    }
  }
  return false;
}

bool hasOtherAppearance(const nlohmann::json& entry) {
  return entry.contains("appearances") && entry["appearances"].is_array() &&
         !entry["appearances"].empty() && !isDarkVariant(entry);
}

// Entries for other kinds of device (a tablet, a watch, a computer) are not the phone's.
bool forThisDevice(const nlohmann::json& entry) {
  const std::string idiom = entry.value("idiom", "universal");
  return idiom == "universal" || idiom == "iphone";
}

std::optional<NamedColor> readColorSet(const fs::path& dir) {
  auto json = readJSON(dir / "Contents.json");
  if (!json || !json->is_object() || !json->contains("colors") || !(*json)["colors"].is_array()) {
    return std::nullopt;
  }
  // The first entry of each appearance counts.
  std::optional<ParsedColor> light, dark;
  for (const auto& entry : (*json)["colors"]) {
    if (!entry.is_object() || !entry.contains("color") || !forThisDevice(entry)) continue;
    const bool isDark = isDarkVariant(entry);
    if (!isDark && hasOtherAppearance(entry)) continue;
    auto& slot = isDark ? dark : light;
    if (!slot) slot = parseColor(entry["color"]);
  }
  if (!light && !dark) return std::nullopt;
  NamedColor named;
  if (light) {
    named.light = light->rgba ? light->rgba : light->system ? std::optional<RGBA>(light->system->first) : std::nullopt;
    named.lightProblem = light->problem;
  }
  if (dark) {
    named.dark = dark->rgba ? dark->rgba : dark->system ? std::optional<RGBA>(dark->system->second) : std::nullopt;
    named.darkProblem = dark->problem;
  } else {
    // No dark entry: the light one serves both, and a system colour keeps its own dark value.
    named.dark = light->system ? std::optional<RGBA>(light->system->second) : named.light;
    named.darkProblem = named.lightProblem;
  }
  if (!light) {
    named.light = named.dark;
    named.lightProblem = named.darkProblem;
  }
  return named;
}

enum class ImageKind { svg, png, other };

ImageKind imageKind(const std::string& file) {
  std::string ext = fs::path(file).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (ext == ".svg") return ImageKind::svg;
  if (ext == ".png") return ImageKind::png;
  return ImageKind::other;
}

// "2x" as 2; nothing for anything else.
std::optional<double> imageScale(const nlohmann::json& entry) {
  if (!entry.contains("scale")) return 1.0;
  const std::string s = entry["scale"].get<std::string>();
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end + 1 != s.data() + s.size() || *end != 'x' || !(v > 0)) return std::nullopt;
  return v;
}

// The files of one appearance of an image set.
struct AppearanceFiles {
  std::string svg;                       // the first SVG
  std::vector<ScaledImageFile> pngs;     // every PNG by its scale (the first of each scale)
  std::string other;                     // the first file of a kind not drawn here (PDF)
  bool empty() const { return svg.empty() && pngs.empty(); }
};

// The file drawn at the device's scale and the other files by scale.
struct ChosenFiles {
  std::string file;
  std::vector<ScaledImageFile> scaled;  // empty for an SVG file
  double scale = 1;                     // of `file`, when it is a PNG file
};

ChosenFiles choose(const AppearanceFiles& files) {
  ChosenFiles chosen;
  if (!files.svg.empty()) {
    chosen.file = files.svg;
  } else if (const auto* best = bestScale(files.pngs, kDefaultImageScale)) {
    chosen.file = best->file;
    chosen.scaled = files.pngs;
    chosen.scale = best->scale;
  }
  return chosen;
}

// The size in points of the chosen file, read from the file; nothing when it cannot be read.
std::optional<CGSize> pointSize(const ChosenFiles& chosen) {
  if (chosen.scaled.empty()) return svgIntrinsicSize(chosen.file);
  auto pixels = pngPixelSize(chosen.file);
  if (!pixels) return std::nullopt;
  return CGSize{pixels->width / chosen.scale, pixels->height / chosen.scale};
}

std::optional<NamedImage> readImageSet(const fs::path& dir, std::string& unusable) {
  auto json = readJSON(dir / "Contents.json");
  if (!json || !json->is_object() || !json->contains("images") || !(*json)["images"].is_array()) {
    return std::nullopt;
  }
  AppearanceFiles light, dark;
  for (const auto& entry : (*json)["images"]) {
    // An entry without a file is an empty slot of the editor (a scale nobody filled).
    if (!entry.is_object() || !entry.contains("filename") || !entry["filename"].is_string()) continue;
    if (!forThisDevice(entry)) continue;
    const bool isDark = isDarkVariant(entry);
    if (!isDark && hasOtherAppearance(entry)) continue;
    auto scale = imageScale(entry);
    if (!scale) continue;
    auto& files = isDark ? dark : light;
    std::string file = (dir / entry["filename"].get<std::string>()).string();
    switch (imageKind(file)) {
      case ImageKind::svg:
        if (files.svg.empty()) files.svg = file;
        break;
      case ImageKind::png:
        if (std::none_of(files.pngs.begin(), files.pngs.end(), [&](const auto& f) { return f.scale == *scale; })) {
          files.pngs.push_back({*scale, file});
        }
        break;
      case ImageKind::other:
        if (files.other.empty()) files.other = file;
        break;
    }
  }
  if (light.empty() && light.other.empty()) light = dark;
  if (light.empty()) {
    if (!light.other.empty()) {
      unusable = "its file " + fs::path(light.other).filename().string() +
                 " is neither SVG nor PNG (PDF images are not drawn here)";
    }
    return std::nullopt;
  }
  NamedImage image;
  ChosenFiles chosenLight = choose(light);
  const std::optional<CGSize> size = pointSize(chosenLight);
  if (!size) {
    unusable = "its file " + fs::path(chosenLight.file).filename().string() + " cannot be read";
    return std::nullopt;
  }
  image.file = chosenLight.file;
  image.scaledFiles = chosenLight.scaled;
  image.size = *size;
  if (!dark.empty()) {
    ChosenFiles chosenDark = choose(dark);
    image.darkFile = chosenDark.file;
    image.darkScaledFiles = chosenDark.scaled;
  }
  if (json->contains("properties") && (*json)["properties"].is_object()) {
    image.templateRendering =
        (*json)["properties"].value("template-rendering-intent", "") == "template";
  }
  return image;
}

}  // namespace

struct AssetCatalogCache::Catalogs {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<AssetCatalog>> byBundle;
};

std::optional<CGSize> svgIntrinsicSize(const std::string& path) {
  auto contents = foundation::readRegularFile(path, kMaxCatalogFileBytes);
  if (!contents.bytes) return std::nullopt;
  const std::string& text = *contents.bytes;
  auto start = text.find("<svg");
  if (start == std::string::npos) return std::nullopt;
  auto end = text.find('>', start);
  if (end == std::string::npos) return std::nullopt;
  const std::string root = text.substr(start, end - start);
  auto attribute = [&](const char* name) -> std::optional<std::string> {
    std::regex re(std::string("[\\s]") + name + "\\s*=\\s*[\"']([^\"']*)[\"']");
    std::smatch m;
    if (std::regex_search(root, m, re)) return m[1].str();
    return std::nullopt;
  };
  auto length = [](const std::optional<std::string>& s) -> std::optional<double> {
    if (!s) return std::nullopt;
    char* endp = nullptr;
    double v = std::strtod(s->c_str(), &endp);
    if (endp == s->c_str() || !std::isfinite(v) || v <= 0) return std::nullopt;
    std::string unit(endp);
    if (!unit.empty() && unit != "px" && unit != "pt") return std::nullopt;
    return v;
  };
  auto w = length(attribute("width")), h = length(attribute("height"));
  if (w && h) return CGSize{*w, *h};
  if (auto box = attribute("viewBox")) {
    std::istringstream is(*box);
    double x, y, bw, bh;
    char sep;
    if ((is >> x >> y >> bw >> bh) || (std::istringstream(*box) >> x >> sep >> y >> sep >> bw >> sep >> bh)) {
      if (std::isfinite(bw) && std::isfinite(bh) && bw > 0 && bh > 0) return CGSize{bw, bh};
    }
  }
  return std::nullopt;
}

std::optional<CGSize> pngPixelSize(const std::string& path) {
  // The signature, then the header chunk's length and type, then width and height, big-endian.
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[24];
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head) || std::memcmp(head + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  auto word = [&](int at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  const uint32_t w = word(16), h = word(20);
  if (w == 0 || h == 0) return std::nullopt;
  return CGSize{static_cast<double>(w), static_cast<double>(h)};
}

namespace {

struct SystemColorEntry {
  const char* name;
  // Light and dark: red, green and blue from 0 to 255, alpha a fraction.
  double light[4];
  double dark[4];
};

// The platform's standard system colours as the platform publishes them for its phones (the
// releases that the widgets run on), in both appearances, without the high-contrast variants.
constexpr SystemColorEntry kSystemColors[] = {
    // Labels and links.
    {"label", {0, 0, 0, 1}, {255, 255, 255, 1}},
    {"secondaryLabel", {60, 60, 67, 0.6}, {235, 235, 245, 0.6}},
    {"tertiaryLabel", {60, 60, 67, 0.3}, {235, 235, 245, 0.3}},
    {"quaternaryLabel", {60, 60, 67, 0.18}, {235, 235, 245, 0.18}},
    {"placeholderText", {60, 60, 67, 0.3}, {235, 235, 245, 0.3}},
    {"link", {0, 122, 255, 1}, {9, 132, 255, 1}},
    // Separators.
    {"separator", {60, 60, 67, 0.29}, {84, 84, 88, 0.6}},
    {"opaqueSeparator", {198, 198, 200, 1}, {56, 56, 58, 1}},
    // Fills.
    {"systemFill", {120, 120, 128, 0.2}, {120, 120, 128, 0.36}},
    {"secondarySystemFill", {120, 120, 128, 0.16}, {120, 120, 128, 0.32}},
    {"tertiarySystemFill", {118, 118, 128, 0.12}, {118, 118, 128, 0.24}},
    {"quaternarySystemFill", {116, 116, 128, 0.08}, {118, 118, 128, 0.18}},
    // Backgrounds, plain and grouped.
    {"systemBackground", {255, 255, 255, 1}, {0, 0, 0, 1}},
    {"secondarySystemBackground", {242, 242, 247, 1}, {28, 28, 30, 1}},
    {"tertiarySystemBackground", {255, 255, 255, 1}, {44, 44, 46, 1}},
    {"systemGroupedBackground", {242, 242, 247, 1}, {0, 0, 0, 1}},
    {"secondarySystemGroupedBackground", {255, 255, 255, 1}, {28, 28, 30, 1}},
    {"tertiarySystemGroupedBackground", {242, 242, 247, 1}, {44, 44, 46, 1}},
    // The plain system colours.
    {"systemRed", {255, 59, 48, 1}, {255, 69, 58, 1}},
    {"systemOrange", {255, 149, 0, 1}, {255, 159, 10, 1}},
    {"systemYellow", {255, 204, 0, 1}, {255, 214, 10, 1}},
    {"systemGreen", {52, 199, 89, 1}, {48, 209, 88, 1}},
    {"systemMint", {0, 199, 190, 1}, {99, 230, 226, 1}},
    {"systemTeal", {48, 176, 199, 1}, {64, 200, 224, 1}},
    {"systemCyan", {50, 173, 230, 1}, {100, 210, 255, 1}},
    {"systemBlue", {0, 122, 255, 1}, {10, 132, 255, 1}},
    {"systemIndigo", {88, 86, 214, 1}, {94, 92, 230, 1}},
    {"systemPurple", {175, 82, 222, 1}, {191, 90, 242, 1}},
    {"systemPink", {255, 45, 85, 1}, {255, 55, 95, 1}},
    {"systemBrown", {162, 132, 94, 1}, {172, 142, 104, 1}},
    {"systemGray", {142, 142, 147, 1}, {142, 142, 147, 1}},
    {"systemGray2", {174, 174, 178, 1}, {99, 99, 102, 1}},
    {"systemGray3", {199, 199, 204, 1}, {72, 72, 74, 1}},
    {"systemGray4", {209, 209, 214, 1}, {58, 58, 60, 1}},
    {"systemGray5", {229, 229, 234, 1}, {44, 44, 46, 1}},
    {"systemGray6", {242, 242, 247, 1}, {28, 28, 30, 1}},
    // Fixed colours that a colour set can name too.
    {"black", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"white", {255, 255, 255, 1}, {255, 255, 255, 1}},
    {"clear", {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"darkText", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"lightText", {255, 255, 255, 0.6}, {255, 255, 255, 0.6}},
};

RGBA fromBytes(const double (&c)[4]) { return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3]}; }

// The sRGB transfer curve, mirrored for negative (extended) values.
double srgbEncode(double linear) {
  const double a = std::abs(linear);
  const double v = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return std::copysign(v, linear);
}

double srgbDecode(double encoded) {
  const double a = std::abs(encoded);
  const double v = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(v, encoded);
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

Matrix inverse(const Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix r{};
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

// Linear RGB to CIE XYZ for primaries at chromaticities (x, y) and the D65 white point.
Matrix rgbToXYZ(const double (&primaries)[3][2]) {
  constexpr double wx = 0.3127, wy = 0.3290;
  Matrix p{};
  for (int c = 0; c < 3; ++c) {
    const double x = primaries[c][0], y = primaries[c][1];
    p[0][c] = x / y;
    p[1][c] = 1;
    p[2][c] = (1 - x - y) / y;
  }
  // Scale each primary so that the three together make the white point.
  const double white[3] = {wx / wy, 1, (1 - wx - wy) / wy};
  const Matrix inv = inverse(p);
  for (int c = 0; c < 3; ++c) {
    const double s = inv[c][0] * white[0] + inv[c][1] * white[1] + inv[c][2] * white[2];
    for (int r = 0; r < 3; ++r) p[r][c] *= s;
  }
  return p;
}

// Linear Display P3 to linear sRGB: both D65, so through XYZ without adaptation.
const Matrix& displayP3ToSRGB() {
  static const Matrix m = [] {
    constexpr double srgb[3][2] = {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};
    constexpr double p3[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    return multiply(inverse(rgbToXYZ(srgb)), rgbToXYZ(p3));
  }();
  return m;
}

}  // namespace

std::optional<std::pair<RGBA, RGBA>> systemColor(const std::string& reference) {
  std::string name = reference;
  // Colour sets name them as the platform's class properties do ("systemRedColor").
  constexpr std::string_view kEnding = "Color";
  if (name.size() > kEnding.size() && name.ends_with(kEnding)) name.resize(name.size() - kEnding.size());
  for (const auto& entry : kSystemColors) {
    if (name == entry.name) return std::pair{fromBytes(entry.light), fromBytes(entry.dark)};
  }
  return std::nullopt;
}

RGBA srgbFromDisplayP3(const RGBA& p3) {
  // Display P3 uses the sRGB transfer curve over its own, wider primaries.
  const double linear[3] = {srgbDecode(p3.red), srgbDecode(p3.green), srgbDecode(p3.blue)};
  const Matrix& m = displayP3ToSRGB();
  double out[3];
  for (int r = 0; r < 3; ++r) out[r] = srgbEncode(m[r][0] * linear[0] + m[r][1] * linear[1] + m[r][2] * linear[2]);
  return {out[0], out[1], out[2], p3.alpha};
}

RGBA srgbFromLinearSRGB(const RGBA& linear) {
  return {srgbEncode(linear.red), srgbEncode(linear.green), srgbEncode(linear.blue), linear.alpha};
}

double srgbFromGrayGamma22(double white) {
  return srgbEncode(std::copysign(std::pow(std::abs(white), 2.2), white));
}

namespace {

// The keys logOnce has logged, in the environment: a copy of the environment starts with the keys
// of the one it copies, and goes on alone.
struct LoggedKeys {
  std::set<std::string> keys;
};

}  // namespace

void logOnce(const std::string& key, const std::string& message) {
  const bool first = foundation::Environment::current().updateSetting<LoggedKeys>(
      [&](LoggedKeys& logged) { return logged.keys.insert(key).second; });
  // Logged outside the environment's lock: the log reads the clock.
  if (first) foundation::NSLog("%@", message);
}

std::string AssetCatalog::mainBundlePath() { return foundation::NSBundle::mainBundle()->bundlePath().string(); }

const AssetCatalog& AssetCatalog::forBundle(const std::string& bundlePath) {
  const std::string bundle = bundlePath.empty() ? mainBundlePath() : bundlePath;
  auto catalogs = foundation::Environment::current().updateSetting<AssetCatalogCache>([](AssetCatalogCache& cache) {
    if (!cache.catalogs) cache.catalogs = std::make_shared<AssetCatalogCache::Catalogs>();
    return cache.catalogs;
  });
  // Read under the cache's own lock, not the environment's: reading may log, and the log reads the clock.
  std::lock_guard lock(catalogs->mutex);
  auto& slot = catalogs->byBundle[bundle];
  if (!slot) slot = std::make_unique<AssetCatalog>((fs::path(bundle) / "Assets.xcassets").string());
  return *slot;
}

AssetCatalog::AssetCatalog(const std::string& catalogPath) : path_(catalogPath) {
  std::error_code ec;
  if (!fs::is_directory(catalogPath, ec)) return;
  for (auto it = fs::recursive_directory_iterator(catalogPath, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory()) continue;
    const auto& p = it->path();
    const auto ext = p.extension().string();
    // A damaged entry (wrong JSON types included) is left out, as if it were not there.
    if (ext == ".colorset") {
      try {
        if (auto c = readColorSet(p)) colors_.emplace(p.stem().string(), *c);
      } catch (const nlohmann::json::exception&) {
      }
      it.disable_recursion_pending();
    } else if (ext == ".imageset") {
      try {
        std::string unusable;
        if (auto i = readImageSet(p, unusable)) {
          images_.emplace(p.stem().string(), *i);
        } else if (!unusable.empty()) {
          unusableImages_.emplace(p.stem().string(), unusable);
        }
      } catch (const nlohmann::json::exception&) {
      }
      it.disable_recursion_pending();
    }
  }
}

std::optional<NamedColor> AssetCatalog::color(const std::string& name) const {
  auto it = colors_.find(name);
  if (it == colors_.end()) return std::nullopt;
  return it->second;
}

std::optional<NamedImage> AssetCatalog::image(const std::string& name) const {
  auto it = images_.find(name);
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

std::optional<NamedColor> AssetCatalog::colorLogged(const std::string& name) const {
  auto c = color(name);
  if (!c) logOnce("color:" + path_ + ":" + name, "No color named '" + name + "' found in asset catalog (" + path_ + ")");
  return c;
}

std::optional<RGBA> AssetCatalog::resolvedColorLogged(const std::string& name, ColorScheme scheme) const {
  auto named = colorLogged(name);
  if (!named) return std::nullopt;
  const auto& rgba = named->in(scheme);
  if (!rgba) {
    const char* appearance = scheme == ColorScheme::dark ? "dark" : "light";
    logOnce("color:" + path_ + ":" + name + ":" + appearance,
            "Color '" + name + "' has no " + appearance + " appearance in asset catalog (" + path_ + "): " +
                named->problem(scheme));
  }
  return rgba;
}

std::optional<NamedImage> AssetCatalog::imageLogged(const std::string& name) const {
  auto i = image(name);
  if (!i) {
    auto why = unusableImages_.find(name);
    logOnce("image:" + path_ + ":" + name,
            why == unusableImages_.end()
                ? "No image named '" + name + "' found in asset catalog (" + path_ + ")"
                : "Image '" + name + "' in asset catalog (" + path_ + ") is not drawn: " + why->second);
  }
  return i;
}

}  // namespace ui
