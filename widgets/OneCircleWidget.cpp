#include "widgets/OneCircleWidget.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/EntryViews.h"
#include "widgets/Provider.h"
#include "widgets/JuskWidgetsIntents.h"

widgetkit::WidgetConfiguration OneCircleWidget::body() const {
    // The widgets exist from 15 on; the extension installs on 14 too, where none is offered.
    if (!widgetkit::isOperatingSystemAtLeast(15)) return widgetkit::EmptyWidgetConfiguration();
    // Content: the entry view, padded by 15 on every edge over the "LightBg" background.
    auto configuration = widgetkit::IntentConfiguration(kind, oneCircleWidgetIntentType(), Provider{},
                                                        [](const OneCircleEntry& entry) -> ui::View {
                                                            return OneCircleWidgetEntryView<OneCircleEntry>{entry, 15};
                                                        })
                             .configurationDisplayName(localizedString("fasting.widgets14.title.circle"))
                             .description(localizedString("fasting.widgets14.description.circle"))
                             .supportedFamilies({widgetkit::WidgetFamily::systemSmall});
    // From 17 on the entry views lay out to the edges and pad themselves.
    if (widgetkit::isOperatingSystemAtLeast(17)) configuration = configuration.contentMarginsDisabled();
    return configuration;
}
