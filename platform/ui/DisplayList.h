// The display list: what a laid-out view tree draws, as plain commands in canvas points, in
// painting order (later commands paint over earlier ones), plus the tappable regions.
//
// Players (the render layer: PNG, SVG) draw the commands; `dump` writes them as text, one command
// a line with every length rounded to 0.01, so that tests can compare layouts with expected files.
// Each of them visits a command with an `Overloaded` set of one function per command type and no
// catch-all, so that a new command does not compile until every player handles it.
// Colours are already resolved for the appearance the list was made in; a colour or image that
// could not be resolved left no command behind.
//
// A value; build it on one thread, then read it from any.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"

namespace ui {

struct FillPathCommand {
  Path path;  // canvas coordinates
  RGBA color;
};

struct StrokePathCommand {
  Path path;  // canvas coordinates
  RGBA color;
  StrokeStyle style;
};

// One run of text on one line, drawn with its left end of the baseline at `origin`.
struct DrawTextCommand {
  CGPoint origin;
  std::string text;
  Font font;
  RGBA color;
  CGFloat width = 0;  // advance width that layout measured
};

// One file of a bitmap image, made for `scale` pixels per point (a "@2x" file has twice the
// pixels of the "1x" one in each direction, for the same size in points).
struct ScaledImageFile {
  double scale = 1;
  std::string file;
  bool operator==(const ScaledImageFile&) const = default;
};

// The file of `files` to draw at `pixelsPerPoint`: the one made for it, else the nearest scale,
// the larger of two equally near (shrinking keeps the detail that enlarging would blur). Null
// when `files` is empty.
const ScaledImageFile* bestScale(const std::vector<ScaledImageFile>& files, double pixelsPerPoint);

struct DrawImageCommand {
  CGRect rect;
  std::string name;
  std::string file;           // SVG or PNG file to draw, stretched to `rect`
  std::optional<RGBA> tint;   // template rendering: every painted pixel takes this colour
  // A bitmap image made at several scales: the player draws the one of these that suits its
  // pixels per point in place of `file` (which is the one for the device's scale).
  std::vector<ScaledImageFile> scaledFiles = {};
};

// Clips every later command to `path` until the matching pop.
struct PushClipCommand {
  Path path;
};
struct PopClipCommand {};

using DisplayCommand = std::variant<FillPathCommand, StrokePathCommand, DrawTextCommand,
                                    DrawImageCommand, PushClipCommand, PopClipCommand>;

// The functions of one visitor of commands (or of path elements), one overload per type:
// `std::visit(Overloaded{[](const FillPathCommand&) {...}, ...}, command)`.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A region that opens `url` when tapped. Its label drew the commands from `firstCommand` up to
// (not including) `endCommand`, so a drawing can tell a link's own texts from others that
// merely cross it.
struct LinkRegion {
  CGRect rect;
  std::string url;
  size_t firstCommand = 0;
  size_t endCommand = 0;
};

struct DisplayList {
  CGSize size;                          // the canvas
  std::vector<DisplayCommand> commands;
  std::vector<LinkRegion> links;        // in the order the links were laid out
  std::optional<std::string> widgetURL; // what a tap elsewhere opens

  std::string dump() const;
};

// Formats a length the way dumps do: two decimals, no negative zero.
std::string formatLength(double value);

}  // namespace ui
