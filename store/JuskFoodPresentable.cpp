#include "store/JuskFoodPresentable.h"

#include "store/FavoriteFood.h"
#include "store/JuskFood.h"

JuskFoodPresentable::Ptr JuskFoodPresentable::initWithJuskFood(const JuskFood& food) { return initWithJuskFoodLocal(food); }

JuskFoodPresentable::Ptr JuskFoodPresentable::initWithFavoriteFood(const FavoriteFood& food) {
    auto f = std::make_shared<JuskFoodPresentable>();
    f->barcode_ = food.barcode();
    f->brandName_ = food.brandName();
    f->customFood_ = food.customFood();
    f->foodDescription_ = food.foodDescription();
    f->identifier_ = food.identifier();
    f->lastDateUsed_ = food.lastDateUsed();
    f->name_ = food.name();
    f->type_ = food.type();
    f->url_ = food.url();
    f->region_ = food.region();
    f->imgURL_ = food.imgURL();
    f->userFoodUUID_ = food.userFoodUUID();
    f->uuid_ = food.uuid();
    f->meatVolume_ = food.meatVolume();
    f->isDrink_ = food.isDrink();
    f->isAI_ = food.isAI();
    f->parseServings(food.servingsJSON(), food.defaultServingJSON());
    return f;
}

void JuskFoodPresentable::parseServings(const std::optional<std::string>& servingsJSON,
                                        const std::optional<std::string>& defaultServingJSON) {
    if (servingsJSON) servings_ = JuskServingPresentable::createServingsFromJSON(servingsJSON);
    if (defaultServingJSON) defaultServing_ = JuskServingPresentable::initWithJSONString(*defaultServingJSON);
}
