// The static widgets' entries and providers: the four-circles, fasting and water widgets all show
// the day snapshot and differ only in when their timelines move on, which `SnapshotTimeline`
// names. Each widget keeps its own entry and provider type. Values; any thread (one call at a
// time per request, as the host makes them).
#pragma once

#include "platform/widgetkit/TimelineProvider.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <functional>
#include <optional>

// How a provider's timeline follows the day.
enum class SnapshotTimeline {
    // The day snapshot now, reloaded after the next midnight.
    daily,
    // As `daily`, but while a fast or feeding window runs, one entry a minute.
    perMinuteWhileFasting,
    // One entry a minute while a fast or feeding window runs; without any known fast, one entry
    // without data that is never reloaded (the host app reloads all timelines when it records a
    // fast).
    fastingOnly,
};

template <SnapshotTimeline Kind>
struct SnapshotEntry {
    foundation::NSDate date;
    std::optional<FourCirclesWidgetData> data;
};

template <SnapshotTimeline Kind>
nlohmann::ordered_json toJSON(const SnapshotEntry<Kind>& entry);

// The placeholder has no data; a snapshot is the day snapshot now; the timeline as `Kind` says.
// Defined for the three kinds below.
template <SnapshotTimeline Kind>
struct SnapshotProvider {
    using Entry = SnapshotEntry<Kind>;
    Entry placeholder(const widgetkit::TimelineProviderContext& context) const;
    void getSnapshot(const widgetkit::TimelineProviderContext& context, const std::function<void(Entry)>& completion) const;
    void getTimeline(const widgetkit::TimelineProviderContext& context,
                     const std::function<void(widgetkit::Timeline<Entry>)>& completion) const;
};

using FourCirclesEntry = SnapshotEntry<SnapshotTimeline::perMinuteWhileFasting>;
using FourCirclesProvider = SnapshotProvider<SnapshotTimeline::perMinuteWhileFasting>;

using FastingEntry = SnapshotEntry<SnapshotTimeline::fastingOnly>;
using FastingProvider = SnapshotProvider<SnapshotTimeline::fastingOnly>;

using WaterEntry = SnapshotEntry<SnapshotTimeline::daily>;
using WaterProvider = SnapshotProvider<SnapshotTimeline::daily>;

extern template struct SnapshotProvider<SnapshotTimeline::daily>;
extern template struct SnapshotProvider<SnapshotTimeline::perMinuteWhileFasting>;
extern template struct SnapshotProvider<SnapshotTimeline::fastingOnly>;
