/*
 * Serves the water widget with a fresh day snapshot for each request. The placeholder has no data.
 * The timeline is always one entry reloaded after the next midnight, even while a fast runs.
 */
#include "widgets/WaterProvider.h"

#include "widgets/ProviderTimelines.h"

using foundation::NSDate;

nlohmann::ordered_json toJSON(const WaterEntry& entry) {
    nlohmann::ordered_json j;
    j["date"] = entry.date.iso8601();
    // The date is written as ISO 8601, followed by the snapshot or null.
    j["data"] = optionalRecordJSON(entry.data);
    return j;
}

WaterEntry WaterProvider::placeholder(const widgetkit::TimelineProviderContext&) const {
    return {NSDate::now(), std::nullopt};
}

void WaterProvider::getSnapshot(const widgetkit::TimelineProviderContext&,
                                const std::function<void(Entry)>& completion) const {
    auto snapshot = readDaySnapshot();
    completion({NSDate::now(), snapshot});
}

void WaterProvider::getTimeline(const widgetkit::TimelineProviderContext&,
                                const std::function<void(widgetkit::Timeline<Entry>)>& completion) const {
    auto snapshot = readDaySnapshot();
    const NSDate now = NSDate::now();
    completion(singleEntryTimeline(Entry{now, snapshot}, now));
}
