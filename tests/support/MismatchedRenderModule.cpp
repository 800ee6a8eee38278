// A drawing module as an older or newer build would leave it in a bundle: its entry answers with
// a table built against other interface headers. Built beside the tests, never loaded by a program.
#define JUSK_RENDER_INTERFACE "0000000000000000"
#include "platform/render/RenderModule.h"

extern "C" __attribute__((visibility("default"))) const render::ModuleFunctions* juskRenderModule() {
    static const render::ModuleFunctions functions;
    return &functions;
}
