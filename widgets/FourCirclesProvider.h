// The four-circles widget's entries and provider. Values; any thread (one call at a time per
// request, as the host makes them).
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <functional>
#include <optional>

struct FourCirclesEntry {
    foundation::NSDate date;
    std::optional<FourCirclesWidgetData> data;
};

nlohmann::ordered_json toJSON(const FourCirclesEntry& entry);

// The day snapshot now; while a fast or feeding window runs, one entry a minute.
struct FourCirclesProvider {
    using Entry = FourCirclesEntry;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(const widgetkit::TimelineProviderContext& context, const std::function<void(Entry)>& completion) const;
    void getTimeline(const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};
