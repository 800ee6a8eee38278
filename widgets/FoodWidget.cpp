#include "widgets/FoodWidget.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/FoodProvider.h"
#include "widgets/JuskWidgetsIntents.h"

widgetkit::WidgetConfiguration FoodWidget::body() const {
    // The widgets exist from 15 on; the extension installs on 14 too, where none is offered.
    if (!widgetkit::isOperatingSystemAtLeast(15)) return widgetkit::EmptyWidgetConfiguration();
    // Content: the entry view (FoodWidgetEntryView, padding 0, background "LightBg") is drawn by the view
    // layer; until it is plugged in here the host answers with the entries alone.
    auto configuration = widgetkit::IntentConfiguration(kind, foodListTypeIntentType(), FoodProvider{}, nullptr)
                             .configurationDisplayName(localizedString("fasting.widgets14.title.food"))
                             .description(localizedString("fasting.widgets14.description.food"))
                             .supportedFamilies({widgetkit::WidgetFamily::systemMedium, widgetkit::WidgetFamily::systemLarge});
    // From 17 on the entry views lay out to the edges and pad themselves.
    if (widgetkit::isOperatingSystemAtLeast(17)) configuration = configuration.contentMarginsDisabled();
    return configuration;
}
