// The food widget's entries and provider. Every entry carries both lists; the entry view picks
// the one the widget's intent asks for. Values; any thread.
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/WidgetIntents.h"
#include "widgetdata/FoodWidgetData.h"

#include <functional>
#include <memory>
#include <optional>

struct FoodEntry {
    foundation::NSDate date;
    std::optional<FoodWidgetData> data;
    std::shared_ptr<FoodListTypeIntent> configuration;
};

nlohmann::ordered_json toJSON(const FoodEntry& entry);

// Five fixed rows in both lists, drawn while nothing better is known.
FoodWidgetData placeholderFoodWidgetData();

// The recent and favourite foods now, reloaded after the next midnight.
struct FoodProvider {
    using Entry = FoodEntry;
    using Intent = FoodListTypeIntent;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext& context,
                     const std::function<void(Entry)>& completion) const;
    void getTimeline(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};
