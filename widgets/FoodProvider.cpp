/*
 * Supplies the food widget's entries: a fixed placeholder, and snapshots and timelines built from
 * the stored food data read at each call, each paired with the widget's configuration intent.
 * toJSON lays an entry out as date, data and configuration.
 */
#include "widgets/FoodProvider.h"

#include "widgets/JuskWidgetsIntents.h"
#include "widgets/ProviderTimelines.h"

using foundation::NSDate;

nlohmann::ordered_json toJSON(const FoodEntry& entry) {
    nlohmann::ordered_json j;
    // The date goes out as ISO 8601 text.
    j["date"] = entry.date.iso8601();
    j["data"] = optionalRecordJSON(entry.data);
    j["configuration"] = configurationJSON(entry.configuration);
    return j;
}

FoodWidgetData placeholderFoodWidgetData() {
    // Fixed texts: the placeholder is drawn before any language or store is at hand.
    const std::vector<WidgetFood> rows = {
        WidgetFood{"Egg", "2g Net carbs / egg", false, false, false},
        WidgetFood{"Bread", "22g Net carbs / 100g", true, false, false},
        WidgetFood{"Avocado", "2g Net carbs / oz", false, false, false},
        WidgetFood{"Chicken", "0.5g Net carbs / 100g", false, false, true},
        WidgetFood{"Bacon", "12g Net carbs / slice cooked", false, false, false},
    };
    return FoodWidgetData{rows, rows, std::nullopt};
}

FoodEntry FoodProvider::placeholder(const widgetkit::TimelineProviderContext&) const {
    // The placeholder uses a default-constructed intent, since no configuration is passed in.
    return {NSDate::now(), placeholderFoodWidgetData(), std::make_shared<FoodListTypeIntent>()};
}

void FoodProvider::getSnapshot(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext&,
                               const std::function<void(Entry)>& completion) const {
    // Data is read again on every call, so the snapshot reflects what is stored now.
    auto data = readFoodWidgetData();
    completion({NSDate::now(), std::move(data), configuration});
}

void FoodProvider::getTimeline(std::shared_ptr<Intent> configuration, const widgetkit::TimelineProviderContext&,
                               const std::function<void(widgetkit::Timeline<Entry>)>& completion) const {
    auto data = readFoodWidgetData();
    const NSDate now = NSDate::now();
    // The same instant dates the entry and is passed to singleEntryTimeline, which builds the
    // one-entry timeline from it.
    completion(singleEntryTimeline(Entry{now, std::move(data), configuration}, now));
}
