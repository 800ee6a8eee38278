// The widget extension. The process starts in the platform's extension entry, which sets up the
// device and runs the program's main; that hands the widget bundle to the framework, which then
// serves the widget host's request.
#include "platform/widgetkit/HostEnvironment.h"
#include "platform/widgetkit/NSExtensionMain.h"
#include "widgetdata/IntentHandler.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/FoodWidget.h"
#include "widgets/JuskWidgets.h"
#include "widgets/OneCircleWidget.h"

namespace {

template <class Options>
std::vector<std::string> identifiers(const Options& options) {
    std::vector<std::string> out;
    for (const auto& option : options)
        if (option && option->identifier()) out.push_back(*option->identifier());
    return out;
}

int programMain() {
    // Texts below the widget data layer (day words of dates, units) follow the app language too.
    LocalizationManager::installAppLocalization();
    // The choices a user can configure, as the intents extension offers them.
    widgetkit::setIntentOptionsSource([](const std::string& kind) -> std::vector<std::string> {
        if (kind == OneCircleWidget().kind) return identifiers(oneCircleTypeOptions());
        if (kind == FoodWidget().kind) return identifiers(foodListTypeOptions());
        return {};
    });
    widgetkit::WidgetBundle::main<JuskWidgets>();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return widgetkit::NSExtensionMain(argc, argv, programMain); }
