#include "widgets/ProviderTimelines.h"

#include "widgetdata/DateHelpers.h"
#include "widgetdata/WidgetDataStore.h"
#include "widgets/FoodViews.h"

#include <algorithm>
#include <memory>

std::optional<FourCirclesWidgetData> readDaySnapshot() {
    WidgetDataStore store(std::make_shared<Settings>());
    return store.fourCirclesWidgetData();
}

FoodWidgetData readFoodWidgetData() {
    WidgetDataStore store(std::make_shared<Settings>());
    FoodWidgetData data;
    data.recentFoods = store.fetchRecentWidgetFoods();
    // Only the rows a view can show: the favourites are read no further than that.
    data.favoriteFoods = store.fetchFavoriteWidgetFoods(std::max(FoodLargeView::maxFoods, FoodSmallView::maxFoods));
    data.emojiPlaceholder = store.foodWidgetEmojiPlaceholder();
    return data;
}

foundation::NSDate nextMidnight(foundation::NSDate now) {
    return Date::startOfDay(Date::nextDay(now));
}
