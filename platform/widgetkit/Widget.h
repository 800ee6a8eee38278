// Widgets and the bundle that declares them. A widget is a value with a `kind` and a `body` that
// builds its configuration; the framework evaluates bodies whenever it needs the widget list.
// The extension's program hands its bundle to the framework once, at start-up (`WidgetBundle::main`);
// the bundle is kept in the process's environment (`InstalledWidgetBundle`), so a test that holds
// an environment of its own installs its bundle for that test only.
#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"

#include <concepts>
#include <memory>
#include <string>
#include <vector>

namespace widgetkit {

template <class W>
concept Widget = requires(const W& w) {
    { w.kind } -> std::convertible_to<std::string>;
    { w.body() } -> std::same_as<WidgetConfiguration>;
};

class WidgetBundle {
public:
    virtual ~WidgetBundle() = default;
    // The widgets, in the order the gallery offers them.
    virtual std::vector<WidgetConfiguration> body() const = 0;

    // Hands bundle B to the framework: the host serves its requests from it.
    template <class B>
    static void main() {
        install(std::make_shared<B>());
    }
    static void install(std::shared_ptr<const WidgetBundle> bundle);
    // The bundle the program handed over, if any.
    static std::shared_ptr<const WidgetBundle> installed();
};

// The environment's slot for the installed bundle (foundation::Environment::setting).
struct InstalledWidgetBundle {
    std::shared_ptr<const WidgetBundle> bundle;
};

// The bodies of some widgets, in order: what a bundle's `body` returns.
template <Widget... W>
std::vector<WidgetConfiguration> WidgetBundleBuilder(const W&... widgets) {
    return {widgets.body()...};
}

}  // namespace widgetkit
