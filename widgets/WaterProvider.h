// The water widget's entries and provider. Values; any thread (one call at a time per
// request, as the host makes them).
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <functional>
#include <optional>

struct WaterEntry {
    foundation::NSDate date;
    std::optional<FourCirclesWidgetData> data;
};

nlohmann::ordered_json toJSON(const WaterEntry& entry);

// The day snapshot now, reloaded after the next midnight.
struct WaterProvider {
    using Entry = WaterEntry;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(const widgetkit::TimelineProviderContext& context, const std::function<void(Entry)>& completion) const;
    void getTimeline(const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};
