// The widget extension. The process starts in the platform's extension entry, which sets up the
// device and runs the program's main; that hands the widget bundle to the framework, which then
// serves the widget host's request.
#include "platform/widgetkit/NSExtensionMain.h"
#include "widgets/JuskWidgets.h"

namespace {

int programMain() {
    widgetkit::WidgetBundle::main<JuskWidgets>();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return widgetkit::NSExtensionMain(argc, argv, programMain); }
