/*
 * Supplies the four-circles widget's entries. The placeholder carries no data, while the snapshot
 * and the timeline each read the day snapshot once per request. When that snapshot has fasting
 * data, the shared per-minute builder makes the timeline; otherwise the timeline is one entry
 * stamped now.
 */
#include "widgets/FourCirclesProvider.h"

#include "widgets/ProviderTimelines.h"

using foundation::NSDate;

// The date goes out as ISO 8601 text; the optional data goes through optionalRecordJSON, so an
// entry without data still has a "data" key.
nlohmann::ordered_json toJSON(const FourCirclesEntry& entry) {
    nlohmann::ordered_json j;
    j["date"] = entry.date.iso8601();
    j["data"] = optionalRecordJSON(entry.data);
    return j;
}

FourCirclesEntry FourCirclesProvider::placeholder(const widgetkit::TimelineProviderContext&) const {
    return {NSDate::now(), std::nullopt};
}

void FourCirclesProvider::getSnapshot(const widgetkit::TimelineProviderContext&,
                                      const std::function<void(Entry)>& completion) const {
    auto snapshot = readDaySnapshot();
    completion({NSDate::now(), snapshot});
}

void FourCirclesProvider::getTimeline(const widgetkit::TimelineProviderContext&,
                                      const std::function<void(widgetkit::Timeline<Entry>)>& completion) const {
    auto snapshot = readDaySnapshot();
    const NSDate now = NSDate::now();
    // A missing snapshot also falls through to the single-entry branch, so that entry carries no
    // data.
    if (snapshot && snapshot->fastingData) {
        // The lambda lets the shared builder stamp each minute's entry without knowing the entry
        // type.
        completion(perMinuteFastingTimeline<Entry>(*snapshot, now, [](NSDate date, FourCirclesWidgetData data) {
            return Entry{date, std::move(data)};
        }));
        return;
    }
    completion(singleEntryTimeline(Entry{now, snapshot}, now));
}
