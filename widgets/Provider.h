// The one-circle widget's entries and provider. The entries share the widget's intent, which the
// entry view reads to pick the ring. Values; any thread.
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/FourCirclesWidgetData.h"
#include "widgetdata/WidgetIntents.h"

#include <functional>
#include <memory>
#include <optional>

struct OneCircleEntry {
    foundation::NSDate date;
    std::optional<FourCirclesWidgetData> data;
    std::shared_ptr<OneCircleWidgetIntent> configuration;
};

nlohmann::ordered_json toJSON(const OneCircleEntry& entry);

// One entry with the day snapshot, reloaded after the next midnight; configured for "fasting"
// while a fast is known, one entry a minute.
struct Provider {
    using Entry = OneCircleEntry;
    using Intent = OneCircleWidgetIntent;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext& context,
                     const std::function<void(Entry)>& completion) const;
    void getTimeline(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};
