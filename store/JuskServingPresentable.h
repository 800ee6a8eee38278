// One serving of a food: its nutrient amounts, unit descriptions and identifiers, and its JSON
// object form (31 snake_case members) as the host app stores it inside food and meal records.
// Readers are tolerant: numbers written as texts are converted, texts written as numbers too, and
// anything else leaves the field absent. Servings are shared (reference-counted) and used on the
// thread that made them.
#pragma once

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSNumber.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JuskServingPresentable {
public:
    using Ptr = std::shared_ptr<JuskServingPresentable>;

    // Every field absent, `isEmptyServing` false.
    JuskServingPresentable() = default;

    // The longest serving texts read: one serving's object, and a food's list of servings. A real
    // serving takes about a kilobyte; a longer text is damaged and is refused unread, as a text
    // that does not parse is (with its log line), so that no stored text costs more to read.
    static constexpr size_t kLargestServingText = 64 * 1024;
    static constexpr size_t kLargestServingsText = 1024 * 1024;

    // The serving of one JSON object; nothing (and a log line) when the text is not an object or
    // is longer than kLargestServingText.
    static Ptr initWithJSONString(std::string_view text);
    // The serving read from the members of a JSON object (a non-object gives every field absent).
    static Ptr initWithDictionary(const nlohmann::json& dictionary);
    // A catalogue unit: described by `name`, weighing `metricServingAmount` grams.
    static Ptr initWithName(const std::string& name, foundation::NSNumber metricServingAmount);
    // A copy of an editable serving of the host app, read through its getters (its potassium
    // getter is spelt `potassum`). `orderID` and `uuid` stay absent.
    template <typename EditServing>
    static Ptr initWithEditServing(const EditServing& edit);

    // Zero nutrients for one unit, no identifiers or texts, `isEmptyServing` set.
    static Ptr createEmptyServingPresentable();
    // The servings of a JSON array, in order; no text or unreadable text gives none, and so does a
    // text longer than kLargestServingsText (with a log line).
    static std::vector<Ptr> createServingsFromJSON(std::optional<std::string_view> json);
    // Whether createServingsFromJSON reads `json` quietly: true only for a text of the usual flat
    // shape, which it reads without a log line. Looks the text over without building servings.
    static bool readsServingsQuietly(std::string_view json);
    // A pretty-printed JSON array of the servings' objects, or nothing when it cannot be written.
    static std::optional<std::string> createJSONFromServingsArray(const std::vector<Ptr>& servings);

    // The 31-member object; absent fields are null.
    nlohmann::json toDictionary() const;
    // Compact JSON text of `toDictionary`, or nothing when it cannot be written.
    std::optional<std::string> toJSONString() const;
    // A new serving with the fields an edit copy carries (not `orderID`, `uuid`, `isEmptyServing`).
    Ptr copy() const;
    // Nutrients given per 100 units, or per gram or millilitre.
    bool isHundredQuantityServing() const;

    // The member of `key` as a number: numbers as they are, texts by their leading decimal number
    // (0 when there is none); absent for anything else.
    static foundation::NSNumber safeNumberForKey(const std::string& key, const nlohmann::json& dictionary);
    // The member of `key` as a text: texts as they are, numbers as decimal text; absent otherwise.
    static std::optional<std::string> safeStringForKey(const std::string& key, const nlohmann::json& dictionary);

    const foundation::NSNumber& calcium() const { return calcium_; }
    void setCalcium(foundation::NSNumber v) { calcium_ = std::move(v); }
    const foundation::NSNumber& calories() const { return calories_; }
    void setCalories(foundation::NSNumber v) { calories_ = std::move(v); }
    const foundation::NSNumber& carbohydrate() const { return carbohydrate_; }
    void setCarbohydrate(foundation::NSNumber v) { carbohydrate_ = std::move(v); }
    const foundation::NSNumber& cholesterol() const { return cholesterol_; }
    void setCholesterol(foundation::NSNumber v) { cholesterol_ = std::move(v); }
    const foundation::NSNumber& fat() const { return fat_; }
    void setFat(foundation::NSNumber v) { fat_ = std::move(v); }
    const foundation::NSNumber& fiber() const { return fiber_; }
    void setFiber(foundation::NSNumber v) { fiber_ = std::move(v); }
    const foundation::NSNumber& identifier() const { return identifier_; }
    void setIdentifier(foundation::NSNumber v) { identifier_ = std::move(v); }
    const foundation::NSNumber& iron() const { return iron_; }
    void setIron(foundation::NSNumber v) { iron_ = std::move(v); }
    const std::optional<std::string>& measurementDescription() const { return measurementDescription_; }
    void setMeasurementDescription(std::optional<std::string> v) { measurementDescription_ = std::move(v); }
    const foundation::NSNumber& metricServingAmount() const { return metricServingAmount_; }
    void setMetricServingAmount(foundation::NSNumber v) { metricServingAmount_ = std::move(v); }
    const std::optional<std::string>& metricServingUnit() const { return metricServingUnit_; }
    void setMetricServingUnit(std::optional<std::string> v) { metricServingUnit_ = std::move(v); }
    const foundation::NSNumber& monounsaturatedFat() const { return monounsaturatedFat_; }
    void setMonounsaturatedFat(foundation::NSNumber v) { monounsaturatedFat_ = std::move(v); }
    const foundation::NSNumber& numberOfUnits() const { return numberOfUnits_; }
    void setNumberOfUnits(foundation::NSNumber v) { numberOfUnits_ = std::move(v); }
    const foundation::NSNumber& polyunsaturatedFat() const { return polyunsaturatedFat_; }
    void setPolyunsaturatedFat(foundation::NSNumber v) { polyunsaturatedFat_ = std::move(v); }
    const foundation::NSNumber& potassium() const { return potassium_; }
    void setPotassium(foundation::NSNumber v) { potassium_ = std::move(v); }
    const foundation::NSNumber& protein() const { return protein_; }
    void setProtein(foundation::NSNumber v) { protein_ = std::move(v); }
    const foundation::NSNumber& saturatedFat() const { return saturatedFat_; }
    void setSaturatedFat(foundation::NSNumber v) { saturatedFat_ = std::move(v); }
    const std::optional<std::string>& servingDescription() const { return servingDescription_; }
    void setServingDescription(std::optional<std::string> v) { servingDescription_ = std::move(v); }
    const std::optional<std::string>& servingUrl() const { return servingUrl_; }
    void setServingUrl(std::optional<std::string> v) { servingUrl_ = std::move(v); }
    const foundation::NSNumber& sodium() const { return sodium_; }
    void setSodium(foundation::NSNumber v) { sodium_ = std::move(v); }
    const foundation::NSNumber& sugar() const { return sugar_; }
    void setSugar(foundation::NSNumber v) { sugar_ = std::move(v); }
    const foundation::NSNumber& transFat() const { return transFat_; }
    void setTransFat(foundation::NSNumber v) { transFat_ = std::move(v); }
    const foundation::NSNumber& vitaminA() const { return vitaminA_; }
    void setVitaminA(foundation::NSNumber v) { vitaminA_ = std::move(v); }
    const foundation::NSNumber& vitaminC() const { return vitaminC_; }
    void setVitaminC(foundation::NSNumber v) { vitaminC_ = std::move(v); }
    const foundation::NSNumber& vitaminD() const { return vitaminD_; }
    void setVitaminD(foundation::NSNumber v) { vitaminD_ = std::move(v); }
    const foundation::NSNumber& sugarAlcohols() const { return sugarAlcohols_; }
    void setSugarAlcohols(foundation::NSNumber v) { sugarAlcohols_ = std::move(v); }
    const foundation::NSNumber& addedSugar() const { return addedSugar_; }
    void setAddedSugar(foundation::NSNumber v) { addedSugar_ = std::move(v); }
    const foundation::NSNumber& isCustomEntity() const { return isCustomEntity_; }
    void setIsCustomEntity(foundation::NSNumber v) { isCustomEntity_ = std::move(v); }
    const std::optional<std::string>& measurementDescriptionSingle() const { return measurementDescriptionSingle_; }
    void setMeasurementDescriptionSingle(std::optional<std::string> v) { measurementDescriptionSingle_ = std::move(v); }
    const std::optional<std::string>& measurementDescriptionFew() const { return measurementDescriptionFew_; }
    void setMeasurementDescriptionFew(std::optional<std::string> v) { measurementDescriptionFew_ = std::move(v); }
    const std::optional<std::string>& measurementDescriptionOther() const { return measurementDescriptionOther_; }
    void setMeasurementDescriptionOther(std::optional<std::string> v) { measurementDescriptionOther_ = std::move(v); }
    const std::optional<std::string>& measurementDescriptionExtra() const { return measurementDescriptionExtra_; }
    void setMeasurementDescriptionExtra(std::optional<std::string> v) { measurementDescriptionExtra_ = std::move(v); }
    const foundation::NSNumber& orderID() const { return orderID_; }
    void setOrderID(foundation::NSNumber v) { orderID_ = std::move(v); }
    const std::optional<std::string>& uuid() const { return uuid_; }
    void setUuid(std::optional<std::string> v) { uuid_ = std::move(v); }

    bool isEmptyServing() const { return isEmptyServing_; }
    void setIsEmptyServing(bool v) { isEmptyServing_ = v; }

private:
    struct Field;
    static const Field kJSONFields[31];
    class TextReader;

    foundation::NSNumber calcium_;
    foundation::NSNumber calories_;
    foundation::NSNumber carbohydrate_;
    foundation::NSNumber cholesterol_;
    foundation::NSNumber fat_;
    foundation::NSNumber fiber_;
    foundation::NSNumber identifier_;
    foundation::NSNumber iron_;
    std::optional<std::string> measurementDescription_;
    foundation::NSNumber metricServingAmount_;
    std::optional<std::string> metricServingUnit_;
    foundation::NSNumber monounsaturatedFat_;
    foundation::NSNumber numberOfUnits_;
    foundation::NSNumber polyunsaturatedFat_;
    foundation::NSNumber potassium_;
    foundation::NSNumber protein_;
    foundation::NSNumber saturatedFat_;
    std::optional<std::string> servingDescription_;
    std::optional<std::string> servingUrl_;
    foundation::NSNumber sodium_;
    foundation::NSNumber sugar_;
    foundation::NSNumber transFat_;
    foundation::NSNumber vitaminA_;
    foundation::NSNumber vitaminC_;
    foundation::NSNumber vitaminD_;
    foundation::NSNumber sugarAlcohols_;
    foundation::NSNumber addedSugar_;
    foundation::NSNumber isCustomEntity_;
    std::optional<std::string> measurementDescriptionSingle_;
    std::optional<std::string> measurementDescriptionFew_;
    std::optional<std::string> measurementDescriptionOther_;
    std::optional<std::string> measurementDescriptionExtra_;
    foundation::NSNumber orderID_;
    std::optional<std::string> uuid_;
    bool isEmptyServing_ = false;
};

template <typename EditServing>
JuskServingPresentable::Ptr JuskServingPresentable::initWithEditServing(const EditServing& e) {
    auto s = std::make_shared<JuskServingPresentable>();
    s->setIdentifier(e.identifier());
    s->setCalcium(e.calcium());
    s->setCalories(e.calories());
    s->setCarbohydrate(e.carbohydrate());
    s->setCholesterol(e.cholesterol());
    s->setFat(e.fat());
    s->setFiber(e.fiber());
    s->setIron(e.iron());
    s->setMeasurementDescription(e.measurementDescription());
    s->setMeasurementDescriptionSingle(e.measurementDescriptionSingle());
    s->setMeasurementDescriptionFew(e.measurementDescriptionFew());
    s->setMeasurementDescriptionOther(e.measurementDescriptionOther());
    s->setMeasurementDescriptionExtra(e.measurementDescriptionExtra());
    s->setMetricServingAmount(e.metricServingAmount());
    s->setMetricServingUnit(e.metricServingUnit());
    s->setMonounsaturatedFat(e.monounsaturatedFat());
    s->setNumberOfUnits(e.numberOfUnits());
    s->setPolyunsaturatedFat(e.polyunsaturatedFat());
    s->setPotassium(e.potassum());
    s->setProtein(e.protein());
    s->setSaturatedFat(e.saturatedFat());
    s->setServingDescription(e.servingDescription());
    s->setServingUrl(e.servingUrl());
    s->setSodium(e.sodium());
    s->setSugar(e.sugar());
    s->setTransFat(e.transFat());
    s->setVitaminA(e.vitaminA());
    s->setVitaminC(e.vitaminC());
    s->setVitaminD(e.vitaminD());
    s->setSugarAlcohols(e.sugarAlcohols());
    s->setAddedSugar(e.addedSugar());
    s->setIsCustomEntity(e.isCustomEntity());
    return s;
}
