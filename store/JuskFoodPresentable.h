// A food detached from the store: the attributes of a food record (a catalogue food or a favourite)
// copied as they are, with its servings and default serving parsed from the record's serving texts.
// Built once and then only read; it keeps no reference to the record. One thread at a time.
//
// The servings list is read from its text when it is first asked for: the widgets list hundreds of
// favourites and read only their default servings. A text that would be read with a log line (one
// that is not of the usual flat shape, or not JSON) is read at once, so that the line is written
// when the food value is made, as before.
#pragma once

#include "store/JuskServingPresentable.h"

#include "platform/foundation/NSNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FavoriteFood;
class JuskFood;

class JuskFoodPresentable {
public:
    using Ptr = std::shared_ptr<JuskFoodPresentable>;

    JuskFoodPresentable() = default;

    static Ptr initWithJuskFood(const JuskFood& food);
    // Any food record with the catalogue food's getters; the same as initWithJuskFood.
    template <class FoodRecord>
    static Ptr initWithJuskFoodLocal(const FoodRecord& food);
    // Favourites carry no review fields: reviewID and reviewState stay absent.
    static Ptr initWithFavoriteFood(const FavoriteFood& food);

    // Always empty: the food's servings are in `servings`.
    std::vector<JuskServingPresentable::Ptr> sortedServings() const { return {}; }

    const foundation::NSNumber& reviewID() const { return reviewID_; }
    void setReviewID(foundation::NSNumber v) { reviewID_ = std::move(v); }
    const foundation::NSNumber& reviewState() const { return reviewState_; }
    void setReviewState(foundation::NSNumber v) { reviewState_ = std::move(v); }
    const std::optional<std::string>& barcode() const { return barcode_; }
    void setBarcode(std::optional<std::string> v) { barcode_ = std::move(v); }
    const std::optional<std::string>& brandName() const { return brandName_; }
    void setBrandName(std::optional<std::string> v) { brandName_ = std::move(v); }
    const foundation::NSNumber& customFood() const { return customFood_; }
    void setCustomFood(foundation::NSNumber v) { customFood_ = std::move(v); }
    const std::optional<std::string>& foodDescription() const { return foodDescription_; }
    void setFoodDescription(std::optional<std::string> v) { foodDescription_ = std::move(v); }
    const foundation::NSNumber& identifier() const { return identifier_; }
    void setIdentifier(foundation::NSNumber v) { identifier_ = std::move(v); }
    const foundation::NSNumber& lastDateUsed() const { return lastDateUsed_; }
    void setLastDateUsed(foundation::NSNumber v) { lastDateUsed_ = std::move(v); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> v) { name_ = std::move(v); }
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> v) { type_ = std::move(v); }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }
    const std::optional<std::string>& imgURL() const { return imgURL_; }
    void setImgURL(std::optional<std::string> v) { imgURL_ = std::move(v); }
    const std::optional<std::string>& region() const { return region_; }
    void setRegion(std::optional<std::string> v) { region_ = std::move(v); }
    const std::optional<std::string>& uuid() const { return uuid_; }
    void setUuid(std::optional<std::string> v) { uuid_ = std::move(v); }
    const std::optional<std::string>& userFoodUUID() const { return userFoodUUID_; }
    void setUserFoodUUID(std::optional<std::string> v) { userFoodUUID_ = std::move(v); }
    const foundation::NSNumber& meatVolume() const { return meatVolume_; }
    void setMeatVolume(foundation::NSNumber v) { meatVolume_ = std::move(v); }
    const foundation::NSNumber& isDrink() const { return isDrink_; }
    void setIsDrink(foundation::NSNumber v) { isDrink_ = std::move(v); }
    const foundation::NSNumber& isAI() const { return isAI_; }
    void setIsAI(foundation::NSNumber v) { isAI_ = std::move(v); }
    // Absent when the record had no servings text; empty when the text did not parse.
    const std::optional<std::vector<JuskServingPresentable::Ptr>>& servings() const;
    void setServings(std::optional<std::vector<JuskServingPresentable::Ptr>> v) {
        servings_ = std::move(v);
        servingsJSON_.reset();
    }
    const JuskServingPresentable::Ptr& defaultServing() const { return defaultServing_; }
    void setDefaultServing(JuskServingPresentable::Ptr v) { defaultServing_ = std::move(v); }

private:
    // The fields every food record shares (all but the review fields), and its servings.
    template <class FoodRecord>
    static Ptr fromSharedFields(const FoodRecord& food);

    // The serving texts of a record: servings when the text is there, the default serving likewise.
    // The texts are read where the record holds them: one too long for any serving is refused
    // without a copy.
    void parseServings(std::optional<std::string_view> servingsJSON, std::optional<std::string_view> defaultServingJSON);

    foundation::NSNumber reviewID_;
    foundation::NSNumber reviewState_;
    std::optional<std::string> barcode_;
    std::optional<std::string> brandName_;
    foundation::NSNumber customFood_;
    std::optional<std::string> foodDescription_;
    foundation::NSNumber identifier_;
    foundation::NSNumber lastDateUsed_;
    std::optional<std::string> name_;
    std::optional<std::string> type_;
    std::optional<std::string> url_;
    std::optional<std::string> imgURL_;
    std::optional<std::string> region_;
    std::optional<std::string> uuid_;
    std::optional<std::string> userFoodUUID_;
    foundation::NSNumber meatVolume_;
    foundation::NSNumber isDrink_;
    foundation::NSNumber isAI_;
    // A servings text still to be read into servings_; read on first use, then dropped.
    mutable std::optional<std::string> servingsJSON_;
    mutable std::optional<std::vector<JuskServingPresentable::Ptr>> servings_;
    JuskServingPresentable::Ptr defaultServing_;
};

template <class FoodRecord>
JuskFoodPresentable::Ptr JuskFoodPresentable::fromSharedFields(const FoodRecord& food) {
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
    f->parseServings(food.textForKey("servingsJSON"), food.textForKey("defaultServingJSON"));
    return f;
}

template <class FoodRecord>
JuskFoodPresentable::Ptr JuskFoodPresentable::initWithJuskFoodLocal(const FoodRecord& food) {
    auto f = fromSharedFields(food);
    f->reviewID_ = food.reviewID();
    f->reviewState_ = food.reviewState();
    return f;
}
