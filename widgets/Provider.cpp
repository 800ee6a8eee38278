/*
 * Supplies the one-circle widget's entries. Each request reads a fresh day snapshot and passes the
 * widget's intent through unchanged, so the view can pick its ring. The timeline goes per-minute
 * only when the intent picks the fasting ring and the snapshot knows a fast; otherwise it is one
 * entry until midnight.
 */
#include "widgets/Provider.h"

#include "widgetdata/OneCircleChoices.h"
#include "widgets/JuskWidgetsIntents.h"
#include "widgets/ProviderTimelines.h"

using foundation::NSDate;

nlohmann::ordered_json toJSON(const OneCircleEntry& entry) {
    nlohmann::ordered_json j;
    // The keys come out in this order: date as ISO 8601, the snapshot or null, then the intent's
    // JSON.
    j["date"] = entry.date.iso8601();
    j["data"] = optionalRecordJSON(entry.data);
    j["configuration"] = configurationJSON(entry.configuration);
    return j;
}

OneCircleEntry Provider::placeholder(const widgetkit::TimelineProviderContext&) const {
    // The placeholder carries no data and a fresh default intent.
    return {NSDate::now(), std::nullopt, std::make_shared<OneCircleWidgetIntent>()};
}

void Provider::getSnapshot(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext&,
                           const std::function<void(Entry)>& completion) const {
    auto snapshot = readDaySnapshot();
    completion({NSDate::now(), snapshot, configuration});
}

void Provider::getTimeline(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext&,
                           const std::function<void(widgetkit::Timeline<Entry>)>& completion) const {
    auto snapshot = readDaySnapshot();
    const NSDate now = NSDate::now();
    // The fasting ring counts the minutes; every other ring changes only with the day's records.
    const auto identifier = typeIdentifier(configuration);
    // A missing type or an unknown raw value leaves `state` empty, which takes the single-entry
    // path below.
    const auto state = identifier ? OneCircleStateFromRawValue(*identifier) : std::nullopt;
    if (state && state->row().ring == OneCircleRing::fasting && snapshot && snapshot->fastingData) {
        completion(perMinuteFastingTimeline<Entry>(
            *snapshot, now, [&configuration](NSDate date, FourCirclesWidgetData data) {
                return Entry{date, std::move(data), configuration};
            }));
        return;
    }
    completion(singleEntryTimeline(Entry{now, snapshot, configuration}, now));
}
