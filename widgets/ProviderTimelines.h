// What the five timeline providers share: reading the day snapshot or the food lists afresh for
// one request, the next midnight, and the per-minute timeline that keeps a fast's progress moving
// while the extension sleeps. Runs on the provider's calling thread.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/widgetkit/Timeline.h"
#include "widgetdata/FoodWidgetData.h"
#include "widgetdata/FourCirclesWidgetData.h"

#include <algorithm>
#include <cstddef>
#include <optional>

// The day snapshot for one request: a fresh Settings (Settings.plist read now) and a store
// holding it, both gone when this returns.
std::optional<FourCirclesWidgetData> readDaySnapshot();
// The food widget's lists for one request: recent, favourites (no more than a view shows), then
// the empty-list text. Both lists read within one deadline, the stores' read time: a list that
// runs past it is the empty one, with one line.
FoodWidgetData readFoodWidgetData();

// The start of the calendar day after `now`'s, in the device's time zone.
foundation::NSDate nextMidnight(foundation::NSDate now);

// A timeline of one entry at `now`, reloaded after the next midnight.
template <class Entry>
widgetkit::Timeline<Entry> singleEntryTimeline(Entry entry, foundation::NSDate now) {
    return {{std::move(entry)}, widgetkit::TimelineReloadPolicy::after(nextMidnight(now))};
}

inline constexpr size_t kPerMinuteEntries = 30;

// One entry a minute from `now` while the snapshot's fast (or feeding window) has not ended, at
// most 30, each with the progress of its own minute; then one at the end when that is later
// still. The host asks again at the last per-minute entry, at the end or at the next midnight,
// whichever comes first; for an end already past, at the next midnight. `snapshot` must carry
// fasting data. `makeEntry(date, data)` builds one entry.
template <class Entry, class MakeEntry>
widgetkit::Timeline<Entry> perMinuteFastingTimeline(const FourCirclesWidgetData& snapshot, foundation::NSDate now,
                                                    MakeEntry makeEntry) {
    const foundation::NSDate end = snapshot.fastingData->endDate;
    widgetkit::Timeline<Entry> timeline;
    foundation::NSDate g = now;
    do {
        timeline.entries.push_back(makeEntry(g, FourCirclesWidgetData::withDate(snapshot, g)));
        g = g.dateByAddingTimeInterval(60);
    } while (end > g && timeline.entries.size() < kPerMinuteEntries);
    const foundation::NSDate last = timeline.entries.back().date;
    if (end > last) timeline.entries.push_back(makeEntry(end, FourCirclesWidgetData::withDate(snapshot, end)));
    const foundation::NSDate midnight = nextMidnight(now);
    timeline.policy = end > now ? widgetkit::TimelineReloadPolicy::after(std::min(last, std::min(midnight, end)))
                                : widgetkit::TimelineReloadPolicy::after(midnight);
    return timeline;
}

// The JSON of the data of an entry: the record, or null.
template <class Record>
nlohmann::ordered_json optionalRecordJSON(const std::optional<Record>& record) {
    return record ? toJSON(*record) : nlohmann::ordered_json(nullptr);
}
