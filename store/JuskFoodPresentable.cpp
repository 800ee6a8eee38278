/*
 * Builds food values from catalogue or favourite records, parsing the default serving at once and
 * keeping a quietly readable servings text until servings() is first called.
 */
#include "store/JuskFoodPresentable.h"

#include "store/FavoriteFood.h"
#include "store/JuskFood.h"

JuskFoodPresentable::Ptr JuskFoodPresentable::initWithJuskFood(const JuskFood& food) { return initWithJuskFoodLocal(food); }

JuskFoodPresentable::Ptr JuskFoodPresentable::initWithFavoriteFood(const FavoriteFood& food) {
    return fromSharedFields(food);
}

void JuskFoodPresentable::parseServings(std::optional<std::string_view> servingsJSON,
                                        std::optional<std::string_view> defaultServingJSON) {
    if (servingsJSON) {
        // Only a text that parses without a log line is deferred; any other is parsed now, so its
        // line is written at build time.
        if (JuskServingPresentable::readsServingsQuietly(*servingsJSON)) servingsJSON_ = std::string(*servingsJSON);
        else servings_ = JuskServingPresentable::createServingsFromJSON(servingsJSON);
    }
    if (defaultServingJSON) defaultServing_ = JuskServingPresentable::initWithJSONString(*defaultServingJSON);
}

const std::optional<std::vector<JuskServingPresentable::Ptr>>& JuskFoodPresentable::servings() const {
    // The first call parses the kept text and drops it; later calls return the cached list.
    if (servingsJSON_) {
        servings_ = JuskServingPresentable::createServingsFromJSON(servingsJSON_);
        servingsJSON_.reset();
    }
    return servings_;
}
