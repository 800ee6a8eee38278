#include "platform/widgetkit/DrawingModule.h"

#include "platform/foundation/FileSystem.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <system_error>

namespace widgetkit {

namespace {

struct Loaded {
    const render::ModuleFunctions* functions = nullptr;
    std::string error;
};

Loaded load(const std::filesystem::path& path) {
    Loaded loaded;
    // RTLD_NOW: a symbol the program does not export shows up here, as a clear error, and not
    // as a crash in the middle of a drawing.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        loaded.error = "cannot load the drawing module: " + std::string(reason ? reason : path.string());
        return loaded;
    }
    using Entry = const render::ModuleFunctions* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, render::kModuleEntryName));
    const render::ModuleFunctions* functions = entry ? entry() : nullptr;
    if (!functions) {
        loaded.error = "the drawing module " + path.string() + " has no entry";
        return loaded;
    }
    const char* interface = functions->interface;
    if (!interface || std::strcmp(interface, render::ModuleFunctions::kInterface) != 0) {
        loaded.error = "the drawing module " + path.string() + " was built against another interface (" +
                       std::string(interface ? interface : "none") + ", this program's is " +
                       render::ModuleFunctions::kInterface + "): rebuild it with the program";
        return loaded;
    }
    loaded.functions = functions;
    return loaded;
}

}  // namespace

std::filesystem::path drawingModulePath() {
    const std::filesystem::path exe = foundation::currentFileSystem()->executablePath();
    return (exe.empty() ? std::filesystem::path(".") : exe.parent_path()) / "Frameworks" / "librender.so";
}

const render::ModuleFunctions* drawingModule(std::string& error) {
    static const Loaded loaded = load(drawingModulePath());
    if (!loaded.functions) error = loaded.error;
    return loaded.functions;
}

const render::ModuleFunctions* loadDrawingModule(const std::filesystem::path& path, std::string& error) {
    Loaded loaded = load(path);
    if (!loaded.functions) error = loaded.error;
    return loaded.functions;
}

}  // namespace widgetkit

#if defined(__SANITIZE_ADDRESS__)
// The leak checker reads its suppressions from the program when it starts, before any module is
// loaded, so a program that may load the drawing module carries the fonts' suppression (see
// platform/render/FontConfiguration.cpp). Weak: a program that links the drawing layer itself
// has the same one already.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
