// The drawing layer (cairo, pango, librsvg) as a module of the running program's bundle,
// `<directory of the executable>/Frameworks/librender.so`, loaded the first time something is
// drawn. Requests that only compute data (timelines, snapshots, the widget list) never load it,
// so they start without mapping the drawing libraries.
//
// The module resolves the view layer's and foundation's functions against the program itself,
// so that the process keeps one copy of their state; the build has every program that loads the
// module export exactly the symbols the module takes.
// Loaded once per process and never unloaded; any thread.
#pragma once

#include "platform/render/RenderModule.h"

#include <filesystem>
#include <string>

namespace widgetkit {

// Where the running program looks for the module.
std::filesystem::path drawingModulePath();

// The module's functions, or nothing with a one-line reason in `error` (missing, not loadable,
// built against another interface). Loaded from drawingModulePath() once per process.
const render::ModuleFunctions* drawingModule(std::string& error);

// Loads the module at `path` (each call loads anew; for checks of a given file).
const render::ModuleFunctions* loadDrawingModule(const std::filesystem::path& path, std::string& error);

}  // namespace widgetkit
