#include "widgets/FastingWidget.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/EntryViews.h"
#include "widgets/SnapshotProviders.h"

widgetkit::WidgetConfiguration FastingWidget::body() const {
    // The widgets exist from 15 on; the extension installs on 14 too, where none is offered.
    if (!widgetkit::isOperatingSystemAtLeast(15)) return widgetkit::EmptyWidgetConfiguration();
    // Content: the entry view, padded by 15 on every edge over the "LightBg" background.
    auto configuration = widgetkit::StaticConfiguration(kind, FastingProvider{},
                                                        [](const FastingEntry& entry) -> ui::View {
                                                            return FastingWidgetEntryView<FastingEntry>{entry, 15, ColorResource::lightBg().color()};
                                                        })
                             .configurationDisplayName(localizedString("fasting.widgets14.title.fasting"))
                             .description(localizedString("fasting.widgets14.description.fasting"))
                             .supportedFamilies({widgetkit::WidgetFamily::systemSmall, widgetkit::WidgetFamily::systemMedium});
    // From 17 on the entry views lay out to the edges and pad themselves.
    if (widgetkit::isOperatingSystemAtLeast(17)) configuration = configuration.contentMarginsDisabled();
    return configuration;
}
