#include "widgets/EntryViews.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgets/AssetSymbols.h"
#include "widgets/FastingView.h"
#include "widgets/FoodViews.h"
#include "widgets/FourCirclesViews.h"
#include "widgets/OneCircleView.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

using namespace ui;

View framedWidgetContent(const View& view, double padding, const Color& bgColor) {
    View padded = view.padding(padding);
    if (widgetkit::isOperatingSystemAtLeast(17)) return padded.containerBackground(View(bgColor));
    return padded.background(View(bgColor), Alignment::center);
}

OneCircleState oneCircleState(const OneCircleWidgetIntent& configuration) {
    auto type = configuration.type();
    if (!type || !type->identifier()) return OneCircleState::carbs;
    return OneCircleStateFromRawValue(*type->identifier()).value_or(OneCircleState::carbs);
}

bool isFavoritesList(const FoodListTypeIntent& configuration) {
    auto type = configuration.type();
    return !(type && type->identifier() && *type->identifier() == "Recent");
}

View fourCirclesEntryBody(const std::optional<FourCirclesWidgetData>& data, double padding, const Color& bgColor) {
    return EnvironmentReader([data, padding, bgColor](const EnvironmentValues& env) -> View {
        View content;
        switch (env.widgetFamily) {
        case WidgetFamily::systemSmall: content = FourCirclesSmallView{data, 15}; break;
        case WidgetFamily::systemMedium: content = FourCirclesMediumView{data, 16, 5}; break;
        case WidgetFamily::systemLarge: content = FourCirclesLargeView{data, 16, 5}; break;
        default: return Spacer();
        }
        return framedWidgetContent(ZStack(Alignment::center, {content}), padding, bgColor);
    });
}

View oneCircleEntryBody(const std::optional<FourCirclesWidgetData>& data, const OneCircleWidgetIntent& configuration,
                        double padding) {
    return framedWidgetContent(OneCircleView{data, oneCircleState(configuration)}, padding,
                               ColorResource::lightBg().color());
}

View fastingEntryBody(const foundation::NSDate& date, const std::optional<FourCirclesWidgetData>& data,
                      double padding, const Color& bgColor) {
    return EnvironmentReader([date, data, padding, bgColor](const EnvironmentValues& env) -> View {
        switch (env.widgetFamily) {
        case WidgetFamily::systemSmall:
            return framedWidgetContent(FastingSmallView(fastingSmallViewState(data)), padding, bgColor);
        case WidgetFamily::systemMedium:
            return framedWidgetContent(FastingView(fastingBigViewState(date, data)), padding, bgColor);
        default: return Spacer();
        }
    });
}

View waterEntryBody(const std::optional<FourCirclesWidgetData>& data, double padding, const Color& bgColor) {
    return framedWidgetContent(WaterView(data), padding, bgColor);
}

View foodEntryBody(const std::optional<FoodWidgetData>& data, const FoodListTypeIntent& configuration, double padding,
                   const Color& bgColor) {
    bool favorites = isFavoritesList(configuration);
    return EnvironmentReader([data, favorites, padding, bgColor](const EnvironmentValues& env) -> View {
        switch (env.widgetFamily) {
        case WidgetFamily::systemMedium:
            return framedWidgetContent(FoodSmallView(data, favorites), padding, bgColor);
        case WidgetFamily::systemLarge:
            return framedWidgetContent(FoodLargeView(data, favorites), padding, bgColor);
        default: return Spacer();
        }
    });
}
