// The drawing layer seen from outside as one table of functions, so that a program can load it
// as a module (`dlopen`) only when it draws: the programs that merely compute timelines then
// never map cairo, pango, librsvg and what they pull in. A program that links the layer directly
// gets the same table from `juskRenderModule()`.
//
// The table holds no cairo or pango type, but it does hold the view layer's C++ types, whose layout
// only the headers they come from fix. So the table opens with the build's interface fingerprint
// (JUSK_RENDER_INTERFACE in the generated RenderInterface.h, derived from those headers, the
// compiler and its flags at configure time), and a loader compares it with its own before it
// touches anything else in the table.
#pragma once

#include <string>

#include "platform/render/RenderInterface.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/TextMeasurer.h"

namespace render {

struct ModuleFunctions {
  static constexpr const char* kInterface = JUSK_RENDER_INTERFACE;
  // Always the first member, in every build: a loader can read it whatever the rest looks like.
  const char* interface = kInterface;
  // The calling thread's text measurer on the bundle's fonts.
  ui::TextMeasurer& (*threadMeasurer)() = nullptr;
  bool (*writePNG)(const ui::DisplayList& list, double scale, const std::string& path) = nullptr;
  bool (*writeSVG)(const ui::DisplayList& list, const std::string& path) = nullptr;
};

// The name the module exports its entry under.
inline constexpr const char* kModuleEntryName = "juskRenderModule";

}  // namespace render

extern "C" const render::ModuleFunctions* juskRenderModule();
