// The asset catalogue of a bundle: `Assets.xcassets` in the platform's catalogue layout.
//
//   <Name>.colorset/Contents.json   {"colors": [{"color": {"color-space": "srgb", "components":
//                                     {"red": "0.5", "green": "0x80", "blue": "128", "alpha": "1.000"}}},
//                                    {"appearances": [{"appearance": "luminosity", "value": "dark"}],
//                                     "color": {...}}]}
//   <name>.imageset/Contents.json   {"images": [{"filename": "name.svg"}],
//                                    "properties": {"template-rendering-intent": "template"}}
//                                   or PNG files by scale: [{"filename": "a.png", "scale": "1x"},
//                                    {"filename": "a@2x.png", "scale": "2x"}, {"filename": "a@3x.png", "scale": "3x"}]
//
// Entries may sit in group folders at any depth; names are the folder names without their
// extension, after the names of the groups above them whose Contents.json says
// {"properties": {"provides-namespace": true}}, joined with "/": "Icons/Small/plus" for
// Icons/Small/plus.imageset when both groups provide a namespace, "Small/plus" when only the
// inner one does. Two sets of one kind under one name are both left out, and a group whose
// Contents.json cannot be read leaves out the sets below it (the names they would have are not
// known), each with a log line. A linked group folder is not followed; folders of the catalogue's
// other kinds (app icons, data, symbols ...) are not groups.
//
// Colour components are written as the colour editor writes them, as JSON strings or numbers: a
// component with a decimal point ("0.345", 0.5) is a fraction from 0 to 1; hexadecimal ("0xFF")
// and integers without a point ("1", "199", 128) count from 0 to 255, so "1" is nearly black. Alpha
// is the exception: the editor writes it as a fraction ("1.000"), so an integer alpha of 0 or 1 is
// transparent or opaque; a larger integer or a hexadecimal alpha is a byte.
//
// Colour spaces: "srgb" (also when absent), "extended-srgb" (components may leave 0...1),
// "extended-linear-srgb" (linear light), "display-p3", "gray-gamma-22" and "extended-gray" (one
// "white" component, gamma 2.2); all are converted to sRGB and clamped to 0...1 when read. A
// colour may instead refer to one of the platform's system colours ({"platform": "ios",
// "reference": "systemBackgroundColor"}, or "universal", which names the same colours on the
// phone), which has its own light and dark values.
//
// Appearances: an entry tagged dark gives the dark colour, an untagged one the light colour. A set
// without a dark entry uses its light one in dark appearance (a system colour reference: its own
// dark value); a set without any untagged entry uses its dark one in light appearance. An entry
// that is there but cannot be read (an unknown system colour, an unknown colour space, damaged
// components) leaves its appearance without a colour: it is drawn as a missing colour, never in
// the other appearance's colour.
//
// Idioms: an entry for the phone ("iphone") is used before a universal one (an entry without an
// idiom is universal), whichever comes first in Contents.json, appearance by appearance: the
// phone's dark entry, when there is one, replaces the universal dark one, and likewise for light.
// Entries for other devices ("ipad", "mac", "watch", ...) are never used.
//
// Images: an SVG is drawn at any scale; PNG files are kept by scale and the player draws the one
// for its pixels per point (DisplayList.h). PDF and JPEG files are not drawn here: such an image is
// missing and says so in the log.
//
// `AssetCatalog::forBundle` reads a catalogue once and keeps it in the process's environment
// (`AssetCatalogCache`; thread-safe); the lookups are read-only afterwards. A missing entry returns
// nothing and logs one line per name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct NamedColor {
  std::optional<RGBA> light;  // nothing: the appearance's entry could not be read
  std::optional<RGBA> dark;
  std::string lightProblem;   // why an appearance has no colour, for the log
  std::string darkProblem;

  const std::optional<RGBA>& in(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
  const std::string& problem(ColorScheme scheme) const {
    return scheme == ColorScheme::dark ? darkProblem : lightProblem;
  }
};

struct NamedImage {
  std::string file;          // absolute path of the file drawn in light appearance at the default scale
  std::string darkFile;      // the same for the dark variant, or empty
  // A bitmap image: every PNG of the appearance with its scale (empty for an SVG).
  std::vector<ScaledImageFile> scaledFiles;
  std::vector<ScaledImageFile> darkScaledFiles;
  CGSize size;               // intrinsic size in points: the SVG's width and height, a PNG's pixels over its scale
  bool templateRendering = false;  // the catalogue asks for template rendering by default
};

// The scale that a catalogue image is measured and looked up at when nobody names one: the
// device's pixels per point.
inline constexpr double kDefaultImageScale = 3;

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
  // The colour named `name` in one appearance; nothing when the name or that appearance is
  // missing, logged once per process (name and appearance).
  std::optional<RGBA> resolvedColorLogged(const std::string& name, ColorScheme scheme) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, NamedColor> colors_;
  std::map<std::string, NamedImage> images_;
  std::map<std::string, std::string> unusableImages_;  // image sets that cannot be drawn here, and why
};

// The catalogues read so far, by bundle directory: this layer's setting in the process's
// environment (foundation::Environment::setting). Copies of the environment share the catalogues,
// so a catalogue handed out stays valid while any environment that has it lives; an environment
// that never read one starts empty.
struct AssetCatalogCache {
  struct Catalogs;
  std::shared_ptr<Catalogs> catalogs;
};

// Reads the intrinsic size of an SVG file from its root element (width and height, else the
// view box); nothing when the file cannot be read.
std::optional<CGSize> svgIntrinsicSize(const std::string& path);

// Reads the size in pixels of a PNG file from its header; nothing when it is not a PNG file.
std::optional<CGSize> pngPixelSize(const std::string& path);

// Writes `message` to the log (NSLog) the first time `key` is seen in the current environment
// (a test's own environment logs afresh).
void logOnce(const std::string& key, const std::string& message);

}  // namespace ui
