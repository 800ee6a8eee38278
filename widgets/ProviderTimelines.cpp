#include "widgets/ProviderTimelines.h"

#include "widgetdata/DateHelpers.h"
#include "widgetdata/WidgetDataStore.h"
#include "widgets/FoodViews.h"

#include "platform/coredata/ReadDeadline.h"

#include <algorithm>
#include <memory>

std::optional<FourCirclesWidgetData> readDaySnapshot() {
    WidgetDataStore store(std::make_shared<Settings>());
    return store.fourCirclesWidgetData();
}

FoodWidgetData readFoodWidgetData() {
    // One deadline for the whole request: the two lists share the stores' read time (each list's
    // own deadline ends no later), so that the request, not only each list, ends in bounded time.
    coredata::ReadDeadline request;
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
