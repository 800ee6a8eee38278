#include "widgets/ProviderTimelines.h"

#include "widgetdata/DateHelpers.h"
#include "widgetdata/WidgetDataStore.h"

#include <memory>

std::optional<FourCirclesWidgetData> readDaySnapshot() {
    WidgetDataStore store(std::make_shared<Settings>());
    return store.fourCirclesWidgetData();
}

FoodWidgetData readFoodWidgetData() {
    WidgetDataStore store(std::make_shared<Settings>());
    FoodWidgetData data;
    data.recentFoods = store.fetchRecentWidgetFoods();
    data.favoriteFoods = store.fetchFavoriteWidgetFoods();
    data.emojiPlaceholder = store.foodWidgetEmojiPlaceholder();
    return data;
}

foundation::NSDate nextMidnight(foundation::NSDate now) {
    return Date::startOfDay(Date::nextDay(now));
}
