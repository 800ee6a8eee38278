// The drawing layer seen from outside as one table of functions, so that a program can load it
// as a module (`dlopen`) only when it draws: the programs that merely compute timelines then
// never map cairo, pango, librsvg and what they pull in. A program that links the layer directly
// gets the same table from `juskRenderModule()`.
//
// The table holds no cairo or pango type. Its layout, and that of the display list it is handed,
// changes only together with `version`.
#pragma once

#include <string>

#include "platform/ui/DisplayList.h"
#include "platform/ui/TextMeasurer.h"

namespace render {

struct ModuleFunctions {
  static constexpr int kVersion = 2;  // 2: image commands carry their files by scale
  int version = kVersion;
  // The calling thread's text measurer on the bundle's fonts.
  ui::TextMeasurer& (*threadMeasurer)() = nullptr;
  bool (*writePNG)(const ui::DisplayList& list, double scale, const std::string& path) = nullptr;
  bool (*writeSVG)(const ui::DisplayList& list, const std::string& path) = nullptr;
};

// The name the module exports its entry under.
inline constexpr const char* kModuleEntryName = "juskRenderModule";

}  // namespace render

extern "C" const render::ModuleFunctions* juskRenderModule();
