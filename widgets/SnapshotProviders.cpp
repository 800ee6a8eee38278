/*
 * Implements the snapshot providers once for all three `SnapshotTimeline` kinds, with compile-time
 * branches choosing each kind's timeline. Every request reads a fresh day snapshot. The explicit
 * instantiations at the end match the header's extern declarations.
 */
#include "widgets/SnapshotProviders.h"

#include "widgets/ProviderTimelines.h"

using foundation::NSDate;

template <SnapshotTimeline Kind>
nlohmann::ordered_json toJSON(const SnapshotEntry<Kind>& entry) {
    nlohmann::ordered_json j;
    j["date"] = entry.date.iso8601();
    // Unlike the one-circle entry, there is no configuration key.
    j["data"] = optionalRecordJSON(entry.data);
    return j;
}

template <SnapshotTimeline Kind>
SnapshotEntry<Kind> SnapshotProvider<Kind>::placeholder(const widgetkit::TimelineProviderContext&) const {
    return {NSDate::now(), std::nullopt};
}

template <SnapshotTimeline Kind>
void SnapshotProvider<Kind>::getSnapshot(const widgetkit::TimelineProviderContext&,
                                         const std::function<void(Entry)>& completion) const {
    auto snapshot = readDaySnapshot();
    completion({NSDate::now(), snapshot});
}

template <SnapshotTimeline Kind>
void SnapshotProvider<Kind>::getTimeline(const widgetkit::TimelineProviderContext&,
                                         const std::function<void(widgetkit::Timeline<Entry>)>& completion) const {
    auto snapshot = readDaySnapshot();
    const NSDate now = NSDate::now();
    // This block is compiled out for `daily`, so that kind never goes per-minute, even during a
    // fast.
    if constexpr (Kind != SnapshotTimeline::daily) {
        if (snapshot && snapshot->fastingData) {
            completion(perMinuteFastingTimeline<Entry>(*snapshot, now, [](NSDate date, FourCirclesWidgetData data) {
                return Entry{date, std::move(data)};
            }));
            return;
        }
    }
    // For `fastingOnly` with no known fast, the timeline is one data-less entry with a
    // never-reload policy.
    if constexpr (Kind == SnapshotTimeline::fastingOnly) {
        completion({{Entry{now, std::nullopt}}, widgetkit::TimelineReloadPolicy::never()});
    } else {
        completion(singleEntryTimeline(Entry{now, snapshot}, now));
    }
}

// The templates are defined only here, so these instantiations give other files the definitions
// they link against.
template nlohmann::ordered_json toJSON(const SnapshotEntry<SnapshotTimeline::daily>&);
template nlohmann::ordered_json toJSON(const SnapshotEntry<SnapshotTimeline::perMinuteWhileFasting>&);
template nlohmann::ordered_json toJSON(const SnapshotEntry<SnapshotTimeline::fastingOnly>&);
template struct SnapshotProvider<SnapshotTimeline::daily>;
template struct SnapshotProvider<SnapshotTimeline::perMinuteWhileFasting>;
template struct SnapshotProvider<SnapshotTimeline::fastingOnly>;
