#include "platform/render/RenderModule.h"

#include "platform/render/CairoPlayer.h"
#include "platform/render/Renderer.h"

namespace {

ui::TextMeasurer& measurer() { return render::threadMeasurer(); }

}  // namespace

// Built as a module everything else is hidden; this is the one way in.
extern "C" __attribute__((visibility("default"))) const render::ModuleFunctions* juskRenderModule() {
  static const render::ModuleFunctions functions = [] {
    render::ModuleFunctions f;
    f.threadMeasurer = measurer;
    f.writePNG = render::writePNG;
    f.writeSVG = render::writeSVG;
    return f;
  }();
  return &functions;
}
