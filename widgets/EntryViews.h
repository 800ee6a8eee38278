// The entry views: each widget's configuration turns every timeline entry into one of these. An
// entry view picks the view that fits the widget family, derives what the entry does not carry
// ready-made (the ring type, the food list type, the fasting view states) and frames the result
// the same way in every widget: padding on all edges and the widget's background (the container
// background from iOS 17 on, an ordinary background behind the padded view before). A family the
// widget does not support draws an empty spacer, unframed. Values rebuilt for every entry.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "widgetdata/FoodWidgetData.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgetdata/WidgetIntents.h"
#include "widgets/NutrientCircle.h"

#include <optional>

// Padding on all edges and `bgColor` behind it (or as the container background from iOS 17 on).
ui::View framedWidgetContent(const ui::View& view, double padding, const ui::Color& bgColor);

// The ring the one-circle widget shows for its configuration: the state named by the type's
// identifier, carbohydrates when there is no type or no ring of that name.
OneCircleState oneCircleState(const OneCircleWidgetIntent& configuration);
// The food widget lists favourites unless the type's identifier is exactly "Recent".
bool isFavoritesList(const FoodListTypeIntent& configuration);

ui::View fourCirclesEntryBody(const std::optional<FourCirclesWidgetData>& data, double padding, const ui::Color& bgColor);
ui::View oneCircleEntryBody(const std::optional<FourCirclesWidgetData>& data, const OneCircleWidgetIntent& configuration,
                            double padding);
ui::View fastingEntryBody(const foundation::NSDate& date, const std::optional<FourCirclesWidgetData>& data,
                          double padding, const ui::Color& bgColor);
ui::View waterEntryBody(const std::optional<FourCirclesWidgetData>& data, double padding, const ui::Color& bgColor);
ui::View foodEntryBody(const std::optional<FoodWidgetData>& data, const FoodListTypeIntent& configuration,
                       double padding, const ui::Color& bgColor);

// The entry views by widget, over the widgets' entry types (date, data and, for the configurable
// widgets, the shared configuration, which may be missing).
template <class Entry>
struct FourCirclesWidgetEntryView {
    Entry entry;
    double padding = 0;
    ui::Color bgColor = ui::Color::clear;
    ui::View body() const { return fourCirclesEntryBody(entry.data, padding, bgColor); }
    operator ui::View() const { return body(); }
};

template <class Entry>
struct OneCircleWidgetEntryView {
    Entry entry;
    double padding = 0;
    ui::View body() const {
        return oneCircleEntryBody(entry.data, entry.configuration ? *entry.configuration : OneCircleWidgetIntent(),
                                  padding);
    }
    operator ui::View() const { return body(); }
};

template <class Entry>
struct FastingWidgetEntryView {
    Entry entry;
    double padding = 0;
    ui::Color bgColor = ui::Color::clear;
    ui::View body() const { return fastingEntryBody(entry.date, entry.data, padding, bgColor); }
    operator ui::View() const { return body(); }
};

template <class Entry>
struct WaterWidgetEntryView {
    Entry entry;
    double padding = 0;
    ui::Color bgColor = ui::Color::clear;
    ui::View body() const { return waterEntryBody(entry.data, padding, bgColor); }
    operator ui::View() const { return body(); }
};

template <class Entry>
struct FoodWidgetEntryView {
    Entry entry;
    double padding = 0;
    ui::Color bgColor = ui::Color::clear;
    ui::View body() const {
        return foodEntryBody(entry.data, entry.configuration ? *entry.configuration : FoodListTypeIntent(), padding,
                             bgColor);
    }
    operator ui::View() const { return body(); }
};
