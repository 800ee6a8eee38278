/*
 * Stores the program's bundle in the current environment's InstalledWidgetBundle setting and reads
 * it back; NSExtensionMain treats a null answer as no bundle handed over.
 */
#include "platform/widgetkit/Widget.h"

#include "platform/foundation/Environment.h"

namespace widgetkit {

void WidgetBundle::install(std::shared_ptr<const WidgetBundle> bundle) {
    foundation::Environment::current().setSetting(InstalledWidgetBundle{std::move(bundle)});
}

std::shared_ptr<const WidgetBundle> WidgetBundle::installed() {
    return foundation::Environment::current().readSetting<InstalledWidgetBundle>(
        [](const InstalledWidgetBundle& installed) { return installed.bundle; });
}

}  // namespace widgetkit
