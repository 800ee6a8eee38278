#include "widgets/FoodWidget.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/EntryViews.h"
#include "widgets/FoodProvider.h"
#include "widgets/JuskWidgetsIntents.h"

widgetkit::WidgetConfiguration FoodWidget::body() const {
    // The widgets exist from 15 on; the extension installs on 14 too, where none is offered.
    if (!widgetkit::isOperatingSystemAtLeast(15)) return widgetkit::EmptyWidgetConfiguration();
    // Content: the entry view, padded by 0 on every edge over the "LightBg" background.
    auto configuration = widgetkit::IntentConfiguration(kind, foodListTypeIntentType(), FoodProvider{},
                                                        [](const FoodEntry& entry) -> ui::View {
                                                            return FoodWidgetEntryView<FoodEntry>{entry, 0, ColorResource::lightBg().color()};
                                                        })
                             .configurationDisplayName(localizedString("fasting.widgets14.title.food"))
                             .description(localizedString("fasting.widgets14.description.food"))
                             .supportedFamilies({widgetkit::WidgetFamily::systemMedium, widgetkit::WidgetFamily::systemLarge});
    // From 17 on the entry views lay out to the edges and pad themselves.
    if (widgetkit::isOperatingSystemAtLeast(17)) configuration = configuration.contentMarginsDisabled();
    return configuration;
}
