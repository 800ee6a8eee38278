// The asset catalogue of a bundle: `Assets.xcassets` in the platform's catalogue layout.
//
//   <Name>.colorset/Contents.json   {"colors": [{"color": {"color-space": "srgb", "components":
//                                     {"red": "0.5", "green": "0x80", "blue": "128", "alpha": "1"}}},
//                                    {"appearances": [{"appearance": "luminosity", "value": "dark"}],
//                                     "color": {...}}]}
//   <name>.imageset/Contents.json   {"images": [{"filename": "name.svg"}],
//                                    "properties": {"template-rendering-intent": "template"}}
//
// Entries may sit in group folders at any depth; names are the folder names without their
// extension. Components are decimals (0...1), hex bytes ("0xFF") or integers above 1 (0...255);
// "white" gives a grey. A colour without a dark variant uses its light one in dark appearance.
//
// `AssetCatalog::forBundle` reads a catalogue once per process and keeps it (thread-safe); the
// lookups are read-only afterwards. A missing entry returns nothing and logs one line per name.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct NamedColor {
  RGBA light;
  RGBA dark;
};

struct NamedImage {
  std::string file;          // absolute path of the SVG (light appearance)
  std::string darkFile;      // absolute path of the dark variant, or empty
  CGSize size;               // intrinsic size in points, from the SVG's width and height
  bool templateRendering = false;  // the catalogue asks for template rendering by default
};

class AssetCatalog {
 public:
  // The catalogue of the bundle at `bundlePath` (empty: the main bundle). Never null; a bundle
  // without a catalogue gives an empty one.
  static const AssetCatalog& forBundle(const std::string& bundlePath);
  // The main bundle's directory (foundation's main bundle).
  static std::string mainBundlePath();

  explicit AssetCatalog(const std::string& catalogPath);

  std::optional<NamedColor> color(const std::string& name) const;
  std::optional<NamedImage> image(const std::string& name) const;
  // The same lookups, logging a missing name once per process.
  std::optional<NamedColor> colorLogged(const std::string& name) const;
  std::optional<NamedImage> imageLogged(const std::string& name) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, NamedColor> colors_;
  std::map<std::string, NamedImage> images_;
};

// Reads the intrinsic size of an SVG file from its root element (width and height, else the
// view box); nothing when the file cannot be read.
std::optional<CGSize> svgIntrinsicSize(const std::string& path);

// Writes `message` to the log (NSLog) the first time `key` is seen in this process.
void logOnce(const std::string& key, const std::string& message);

}  // namespace ui
