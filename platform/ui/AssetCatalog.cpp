#include "platform/ui/AssetCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/ColorSpaces.h"
#include "platform/ui/SystemColors.h"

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
    // The editor writes "universal" beside "ios" in current projects; on the phone both name the
    // phone's own system colours.
    if (platform != "ios" && platform != "universal") {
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

// How well an entry's idiom fits the phone: an entry for the phone itself beats a universal one,
// wherever each stands in the set; entries for other kinds of device (a tablet, a watch, a
// computer) are not the phone's at all.
enum class IdiomFit { none, universal, phone };

IdiomFit idiomFit(const nlohmann::json& entry) {
  const std::string idiom = entry.value("idiom", "universal");
  if (idiom == "iphone") return IdiomFit::phone;
  if (idiom == "universal") return IdiomFit::universal;
  return IdiomFit::none;
}

std::optional<NamedColor> readColorSet(const fs::path& dir) {
  auto json = readJSON(dir / "Contents.json");
  if (!json || !json->is_object() || !json->contains("colors") || !(*json)["colors"].is_array()) {
    return std::nullopt;
  }
  // For each appearance, the first entry of the idiom that fits the phone best counts.
  std::optional<ParsedColor> light, dark;
  IdiomFit lightFit = IdiomFit::none, darkFit = IdiomFit::none;
  for (const auto& entry : (*json)["colors"]) {
    if (!entry.is_object() || !entry.contains("color")) continue;
    const IdiomFit fit = idiomFit(entry);
    if (fit == IdiomFit::none) continue;
    const bool isDark = isDarkVariant(entry);
    if (!isDark && hasOtherAppearance(entry)) continue;
    auto& slot = isDark ? dark : light;
    auto& slotFit = isDark ? darkFit : lightFit;
    if (fit > slotFit) {
      slot = parseColor(entry["color"]);
      slotFit = fit;
    }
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
  std::string other;                     // the first file of a kind not drawn here (PDF, JPEG)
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
  // The files of each appearance by idiom: the phone's own files, when an appearance has any,
  // replace the universal ones of that appearance.
  AppearanceFiles universalLight, universalDark, phoneLight, phoneDark;
  for (const auto& entry : (*json)["images"]) {
    // An entry without a file is an empty slot of the editor (a scale nobody filled).
    if (!entry.is_object() || !entry.contains("filename") || !entry["filename"].is_string()) continue;
    const IdiomFit fit = idiomFit(entry);
    if (fit == IdiomFit::none) continue;
    const bool isDark = isDarkVariant(entry);
    if (!isDark && hasOtherAppearance(entry)) continue;
    auto scale = imageScale(entry);
    if (!scale) continue;
    auto& files = fit == IdiomFit::phone ? (isDark ? phoneDark : phoneLight) : (isDark ? universalDark : universalLight);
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
  auto pick = [](AppearanceFiles& phone, AppearanceFiles& universal) {
    return std::move(phone.empty() && phone.other.empty() ? universal : phone);
  };
  AppearanceFiles light = pick(phoneLight, universalLight), dark = pick(phoneDark, universalDark);
  if (light.empty() && light.other.empty()) light = dark;
  if (light.empty()) {
    if (!light.other.empty()) {
      unusable = "its file " + fs::path(light.other).filename().string() +
                 " is neither SVG nor PNG (PDF and JPEG images are not drawn here)";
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
  // Only the first bytes of a regular file are read: a FIFO or device in the image's place is no
  // picture, and must not hold the drawing up.
  const auto start = foundation::currentFileSystem()->readFileStart(path, 24);
  if (!start.bytes || start.bytes->size() < 24) return std::nullopt;
  const auto* head = reinterpret_cast<const unsigned char*>(start.bytes->data());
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

namespace {

// Groups nest far less deep than this in any catalogue the editor writes.
constexpr int kMaxGroupDepth = 32;

// The sets of a catalogue by the names the platform gives them: a set's folder name without its
// extension, after the names of the groups above it that provide a namespace ("Icons/Small/plus").
struct SetFolders {
  std::map<std::string, std::vector<fs::path>> colors;
  std::map<std::string, std::vector<fs::path>> images;
};

// Whether a group folder's Contents.json asks for a namespace; nothing, with the reason, when the
// file is there but cannot be read, since then the names of the sets below are not known.
std::optional<bool> providesNamespace(const fs::path& group, std::string& why) {
  const fs::path file = group / "Contents.json";
  if (!foundation::currentFileSystem()->status(file).exists()) return false;
  auto json = readJSON(file);
  if (!json || !json->is_object()) {
    why = "its Contents.json cannot be read";
    return std::nullopt;
  }
  if (!json->contains("properties")) return false;
  const auto& properties = (*json)["properties"];
  if (!properties.is_object()) {
    why = "its Contents.json has properties that are not an object";
    return std::nullopt;
  }
  if (!properties.contains("provides-namespace")) return false;
  if (!properties["provides-namespace"].is_boolean()) {
    why = "its Contents.json says provides-namespace with something other than true or false";
    return std::nullopt;
  }
  return properties["provides-namespace"].get<bool>();
}

// Folders of the catalogue's other kinds (app icons, data, symbols, stickers, the television's
// layered images ...): not groups, and nothing in them is a colour or image of the widgets.
bool isOtherKindOfSet(const std::string& ext) {
  static constexpr std::string_view kKinds[] = {
      ".appiconset", ".arimageset",   ".arresourcegroup", ".brandassets",      ".complicationset",
      ".cubetextureset", ".dataset",  ".gcdashboardimage", ".gcleaderboard",   ".gcleaderboardset",
      ".iconset",     ".imagestack",  ".imagestacklayer", ".launchimage",      ".mipmapset",
      ".solidimagestack", ".solidimagestacklayer", ".sticker", ".stickerpack", ".stickersequence",
      ".symbolset",   ".textureset"};
  return std::find(std::begin(kKinds), std::end(kKinds), ext) != std::end(kKinds);
}

void collectSets(const fs::path& catalog, const fs::path& dir, const std::string& space, int depth, SetFolders& sets) {
  struct Child {
    fs::path path;
    bool linked;
  };
  std::vector<Child> children;
  std::error_code ec;
  if (auto entries = foundation::currentFileSystem()->listFolder(dir, nullptr)) {
    for (const auto& entry : *entries) {
      if (entry.kind == foundation::FileStatus::Kind::directory) children.push_back({entry.path, entry.link});
    }
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.path < b.path; });
  for (const auto& [child, linked] : children) {
    const std::string ext = child.extension().string();
    if (ext == ".colorset") {
      sets.colors[space + child.stem().string()].push_back(child);
    } else if (ext == ".imageset") {
      sets.images[space + child.stem().string()].push_back(child);
    } else if (!linked && !isOtherKindOfSet(ext)) {  // a group (a linked folder is not followed, as it may loop)
      const std::string where = fs::relative(child, catalog, ec).string();
      std::string why;
      const std::optional<bool> named = providesNamespace(child, why);
      if (!named) {
        foundation::NSLog("Asset catalog (%@): the sets in '%@' are not read: %@", catalog.string(), where, why);
      } else if (depth >= kMaxGroupDepth) {
        foundation::NSLog("Asset catalog (%@): the sets in '%@' are not read: groups nest deeper than %d", catalog.string(),
                          where, kMaxGroupDepth);
      } else {
        collectSets(catalog, child, *named ? space + child.filename().string() + "/" : space, depth + 1, sets);
      }
    }
  }
}

// Two sets of one kind under one name: the platform's compiler warns and keeps one of them, so
// neither is used here and the log says which folders clash.
std::string clash(const fs::path& catalog, const std::vector<fs::path>& folders) {
  std::string list;
  std::error_code ec;
  for (const fs::path& folder : folders) list += (list.empty() ? "" : ", ") + fs::relative(folder, catalog, ec).string();
  return "its name is used by " + std::to_string(folders.size()) + " sets (" + list + ")";
}

}  // namespace

AssetCatalog::AssetCatalog(const std::string& catalogPath) : path_(catalogPath) {
  if (foundation::currentFileSystem()->status(catalogPath).kind != foundation::FileStatus::Kind::directory) return;
  SetFolders sets;
  collectSets(catalogPath, catalogPath, "", 0, sets);
  // A damaged entry (wrong JSON types included) is left out, as if it were not there.
  for (const auto& [name, folders] : sets.colors) {
    if (folders.size() > 1) {
      foundation::NSLog("Asset catalog (%@): color '%@' is not read: %@", path_, name, clash(catalogPath, folders));
      continue;
    }
    try {
      if (auto c = readColorSet(folders.front())) colors_.emplace(name, *c);
    } catch (const nlohmann::json::exception&) {
    }
  }
  for (const auto& [name, folders] : sets.images) {
    if (folders.size() > 1) {
      unusableImages_.emplace(name, clash(catalogPath, folders));
      continue;
    }
    try {
      std::string unusable;
      if (auto i = readImageSet(folders.front(), unusable)) {
        images_.emplace(name, *i);
      } else if (!unusable.empty()) {
        unusableImages_.emplace(name, unusable);
      }
    } catch (const nlohmann::json::exception&) {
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
