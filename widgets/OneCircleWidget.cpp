#include "widgets/OneCircleWidget.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/Provider.h"
#include "widgets/JuskWidgetsIntents.h"

widgetkit::WidgetConfiguration OneCircleWidget::body() const {
    // The widgets exist from 15 on; the extension installs on 14 too, where none is offered.
    if (!widgetkit::isOperatingSystemAtLeast(15)) return widgetkit::EmptyWidgetConfiguration();
    // Content: the entry view (OneCircleWidgetEntryView, padding 15, background "LightBg") is drawn by the view
    // layer; until it is plugged in here the host answers with the entries alone.
    auto configuration = widgetkit::IntentConfiguration(kind, oneCircleWidgetIntentType(), Provider{}, nullptr)
                             .configurationDisplayName(localizedString("fasting.widgets14.title.circle"))
                             .description(localizedString("fasting.widgets14.description.circle"))
                             .supportedFamilies({widgetkit::WidgetFamily::systemSmall});
    // From 17 on the entry views lay out to the edges and pad themselves.
    if (widgetkit::isOperatingSystemAtLeast(17)) configuration = configuration.contentMarginsDisabled();
    return configuration;
}
