#include "platform/ui/AssetCatalog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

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

// One colour component as the catalogue writes it: "0.345", "0xFF", "255" or a JSON number.
std::optional<double> readComponent(const nlohmann::json& value) {
  if (value.is_number()) {
    double v = value.get<double>();
    return v > 1.0 ? v / 255.0 : v;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string s = value.get<std::string>();
  if (s.empty()) return std::nullopt;
  try {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      return static_cast<double>(std::stoul(s.substr(2), nullptr, 16)) / 255.0;
    }
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size()) return std::nullopt;
    if (s.find('.') == std::string::npos && v > 1.0) return v / 255.0;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// A component within 0...1 (a damaged catalogue may say "-3", "1e300" or "nan").
std::optional<double> component(const nlohmann::json& value) {
  auto v = readComponent(value);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return std::clamp(*v, 0.0, 1.0);
}

std::optional<RGBA> parseColor(const nlohmann::json& color) {
  if (!color.is_object() || !color.contains("components")) return std::nullopt;
  const auto& c = color["components"];
  if (!c.is_object()) return std::nullopt;
  RGBA rgba;
  auto alpha = c.contains("alpha") ? component(c["alpha"]) : std::optional<double>(1.0);
  if (!alpha) return std::nullopt;
  rgba.alpha = *alpha;
  if (c.contains("white")) {
    auto w = component(c["white"]);
    if (!w) return std::nullopt;
    rgba.red = rgba.green = rgba.blue = *w;
    return rgba;
  }
  if (!c.contains("red") || !c.contains("green") || !c.contains("blue")) return std::nullopt;
  auto r = component(c["red"]), g = component(c["green"]), b = component(c["blue"]);
  if (!r || !g || !b) return std::nullopt;
  rgba.red = *r;
  rgba.green = *g;
  rgba.blue = *b;
  return rgba;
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

std::optional<NamedColor> readColorSet(const fs::path& dir) {
  auto json = readJSON(dir / "Contents.json");
  if (!json || !json->is_object() || !json->contains("colors") || !(*json)["colors"].is_array()) {
    return std::nullopt;
  }
  std::optional<RGBA> light, dark;
  for (const auto& entry : (*json)["colors"]) {
    if (!entry.is_object() || !entry.contains("color")) continue;
    auto rgba = parseColor(entry["color"]);
    if (!rgba) continue;
    if (isDarkVariant(entry)) {
      if (!dark) dark = rgba;
    } else if (!hasOtherAppearance(entry)) {
      if (!light) light = rgba;
    }
  }
  if (!light) light = dark;
  if (!light) return std::nullopt;
  return NamedColor{*light, dark ? *dark : *light};
}

std::optional<NamedImage> readImageSet(const fs::path& dir) {
  auto json = readJSON(dir / "Contents.json");
  if (!json || !json->is_object() || !json->contains("images") || !(*json)["images"].is_array()) {
    return std::nullopt;
  }
  NamedImage image;
  for (const auto& entry : (*json)["images"]) {
    if (!entry.is_object() || !entry.contains("filename") || !entry["filename"].is_string()) continue;
    std::string file = (dir / entry["filename"].get<std::string>()).string();
    if (isDarkVariant(entry)) {
      if (image.darkFile.empty()) image.darkFile = file;
    } else if (!hasOtherAppearance(entry) && image.file.empty()) {
      image.file = file;
    }
  }
  if (image.file.empty()) image.file = image.darkFile;
  if (image.file.empty()) return std::nullopt;
  auto size = svgIntrinsicSize(image.file);
  if (!size) return std::nullopt;
  image.size = *size;
  if (json->contains("properties") && (*json)["properties"].is_object()) {
    image.templateRendering =
        (*json)["properties"].value("template-rendering-intent", "") == "template";
  }
  return image;
}

std::mutex& catalogMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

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

void logOnce(const std::string& key, const std::string& message) {
  static std::mutex m;
  static std::set<std::string> seen;
  {
    std::lock_guard lock(m);
    if (!seen.insert(key).second) return;
  }
  foundation::NSLog("%@", message);
}

std::string AssetCatalog::mainBundlePath() { return foundation::NSBundle::mainBundle()->bundlePath().string(); }

const AssetCatalog& AssetCatalog::forBundle(const std::string& bundlePath) {
  const std::string bundle = bundlePath.empty() ? mainBundlePath() : bundlePath;
  static std::map<std::string, std::unique_ptr<AssetCatalog>> catalogs;
  std::lock_guard lock(catalogMutex());
  auto& slot = catalogs[bundle];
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
        if (auto i = readImageSet(p)) images_.emplace(p.stem().string(), *i);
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

std::optional<NamedImage> AssetCatalog::imageLogged(const std::string& name) const {
  auto i = image(name);
  if (!i) logOnce("image:" + path_ + ":" + name, "No image named '" + name + "' found in asset catalog (" + path_ + ")");
  return i;
}

}  // namespace ui
