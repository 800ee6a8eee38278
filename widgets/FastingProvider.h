// The fasting widget's entries and provider. Values; any thread (one call at a time per
// request, as the host makes them).
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <functional>
#include <optional>

struct FastingEntry {
    foundation::NSDate date;
    std::optional<FourCirclesWidgetData> data;
};

nlohmann::ordered_json toJSON(const FastingEntry& entry);

// The running fast, one entry a minute; without any known fast, one entry without data that is
// never reloaded (the host app reloads all timelines when it records a fast).
struct FastingProvider {
    using Entry = FastingEntry;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(const widgetkit::TimelineProviderContext& context, const std::function<void(Entry)>& completion) const;
    void getTimeline(const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};
