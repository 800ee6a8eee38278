#include "store/JuskServingPresentable.h"

#include "platform/foundation/AppLocalization.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSLog.h"

#include <charconv>
#include <cmath>
#include <limits>

using foundation::NSLog;
using foundation::NSNumber;

struct JuskServingPresentable::Field {
    const char* key;
    NSNumber JuskServingPresentable::*number;
    std::optional<std::string> JuskServingPresentable::*text;
};

// The JSON members in the order they are read.
const JuskServingPresentable::Field JuskServingPresentable::kJSONFields[31] = {
    {"calcium", &JuskServingPresentable::calcium_, nullptr},
    {"calories", &JuskServingPresentable::calories_, nullptr},
    {"carbohydrate", &JuskServingPresentable::carbohydrate_, nullptr},
    {"cholesterol", &JuskServingPresentable::cholesterol_, nullptr},
    {"fat", &JuskServingPresentable::fat_, nullptr},
    {"fiber", &JuskServingPresentable::fiber_, nullptr},
    {"serving_id", &JuskServingPresentable::identifier_, nullptr},
    {"iron", &JuskServingPresentable::iron_, nullptr},
    {"measurement_description", nullptr, &JuskServingPresentable::measurementDescription_},
    {"measurement_description_single", nullptr, &JuskServingPresentable::measurementDescriptionSingle_},
    {"measurement_description_few", nullptr, &JuskServingPresentable::measurementDescriptionFew_},
    {"measurement_description_other", nullptr, &JuskServingPresentable::measurementDescriptionOther_},
    {"measurement_description_extra", nullptr, &JuskServingPresentable::measurementDescriptionExtra_},
    {"metric_serving_amount", &JuskServingPresentable::metricServingAmount_, nullptr},
    {"metric_serving_unit", nullptr, &JuskServingPresentable::metricServingUnit_},
    {"monounsaturated_fat", &JuskServingPresentable::monounsaturatedFat_, nullptr},
    {"number_of_units", &JuskServingPresentable::numberOfUnits_, nullptr},
    {"polyunsaturated_fat", &JuskServingPresentable::polyunsaturatedFat_, nullptr},
    {"potassium", &JuskServingPresentable::potassium_, nullptr},
    {"protein", &JuskServingPresentable::protein_, nullptr},
    {"saturated_fat", &JuskServingPresentable::saturatedFat_, nullptr},
    {"serving_description", nullptr, &JuskServingPresentable::servingDescription_},
    {"sodium", &JuskServingPresentable::sodium_, nullptr},
    {"sugar", &JuskServingPresentable::sugar_, nullptr},
    {"trans_fat", &JuskServingPresentable::transFat_, nullptr},
    {"vitamin_a", &JuskServingPresentable::vitaminA_, nullptr},
    {"vitamin_c", &JuskServingPresentable::vitaminC_, nullptr},
    {"vitamin_d", &JuskServingPresentable::vitaminD_, nullptr},
    {"sugar_alcohols", &JuskServingPresentable::sugarAlcohols_, nullptr},
    {"added_sugar", &JuskServingPresentable::addedSugar_, nullptr},
    {"order_id", &JuskServingPresentable::orderID_, nullptr},
};

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of a text, as the platform's text-to-double reading takes it:
// white space skipped, optional sign, digits with "." and an optional exponent; 0 when the text
// does not start with a number. Too large a value gives an infinity, too small a zero.
double leadingDouble(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
        ++i;
    const size_t start = i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t intStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    const size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < s.size() && s[i] == '.') {
        fracStart = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        fracEnd = i;
    }
    if (intEnd == intStart && fracEnd == fracStart) return 0.0;
    long long exponent = 0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) {
                if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
                ++j;
            }
            if (expNegative) exponent = -exponent;
            end = j;
        }
    }
    // from_chars takes no leading "+".
    std::string_view number = s.substr(start, end - start);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range: decide between overflow and underflow by the decimal magnitude.
        long long magnitude = std::numeric_limits<long long>::min();
        for (size_t k = intStart; k < intEnd; ++k)
            if (s[k] != '0') { magnitude = static_cast<long long>(intEnd - k) - 1; break; }
        if (magnitude == std::numeric_limits<long long>::min())
            for (size_t k = fracStart; k < fracEnd; ++k)
                if (s[k] != '0') { magnitude = -static_cast<long long>(k - fracStart) - 1; break; }
        if (magnitude == std::numeric_limits<long long>::min()) return negative ? -0.0 : 0.0;
        const double v = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -v : v;
    }
    if (res.ec != std::errc()) return 0.0;
    return value;
}

NSNumber numberOfJSON(const nlohmann::json& v) {
    if (v.is_boolean()) return NSNumber::withBool(v.get<bool>());
    if (v.is_number_integer() && !v.is_number_unsigned()) return NSNumber::withInteger(v.get<int64_t>());
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return NSNumber::withInteger(static_cast<int64_t>(u));
        return NSNumber::withDouble(static_cast<double>(u));
    }
    return NSNumber::withDouble(v.get<double>());
}

nlohmann::json jsonOfNumber(const NSNumber& n) {
    switch (n.kind()) {
    case NSNumber::Kind::absent: return nullptr;
    case NSNumber::Kind::integer: return n.integerValue();
    case NSNumber::Kind::real: return n.doubleValue();
    case NSNumber::Kind::boolean: return n.boolValue();
    }
    return nullptr;
}

}  // namespace

NSNumber JuskServingPresentable::safeNumberForKey(const std::string& key, const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return NSNumber();
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return NSNumber();
    if (it->is_number() || it->is_boolean()) return numberOfJSON(*it);
    if (it->is_string()) return NSNumber::withDouble(leadingDouble(it->get_ref<const std::string&>()));
    return NSNumber();
}

std::optional<std::string> JuskServingPresentable::safeStringForKey(const std::string& key,
                                                                    const nlohmann::json& dictionary) {
    if (!dictionary.is_object()) return std::nullopt;
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return numberOfJSON(*it).stringValue();
    return std::nullopt;
}

JuskServingPresentable::Ptr JuskServingPresentable::initWithDictionary(const nlohmann::json& dictionary) {
    auto s = std::make_shared<JuskServingPresentable>();
    for (const Field& f : kJSONFields) {
        if (f.number) (*s).*(f.number) = safeNumberForKey(f.key, dictionary);
        else (*s).*(f.text) = safeStringForKey(f.key, dictionary);
    }
    return s;
}

JuskServingPresentable::Ptr JuskServingPresentable::initWithJSONString(std::string_view text) {
    auto parsed = foundation::JSONSerialization::JSONObjectWithData(text);
    if (!parsed) {
        NSLog("JSON parsing error: %@", parsed.error);
        return nullptr;
    }
    if (!parsed.object->is_object()) {
        NSLog("JSON parsing error: %@", "the JSON text is not an object");
        return nullptr;
    }
    return initWithDictionary(*parsed.object);
}

JuskServingPresentable::Ptr JuskServingPresentable::initWithName(const std::string& name, NSNumber metricServingAmount) {
    auto s = std::make_shared<JuskServingPresentable>();
    s->servingDescription_ = name;
    s->measurementDescription_ = name;
    s->metricServingAmount_ = metricServingAmount;
    s->metricServingUnit_.emplace(1, 'g');
    return s;
}

JuskServingPresentable::Ptr JuskServingPresentable::createEmptyServingPresentable() {
    auto s = std::make_shared<JuskServingPresentable>();
    const NSNumber zero = NSNumber::withInteger(0);
    for (NSNumber JuskServingPresentable::*field :
         {&JuskServingPresentable::calcium_, &JuskServingPresentable::calories_, &JuskServingPresentable::carbohydrate_,
          &JuskServingPresentable::cholesterol_, &JuskServingPresentable::fat_, &JuskServingPresentable::fiber_,
          &JuskServingPresentable::iron_, &JuskServingPresentable::metricServingAmount_,
          &JuskServingPresentable::monounsaturatedFat_, &JuskServingPresentable::polyunsaturatedFat_,
          &JuskServingPresentable::potassium_, &JuskServingPresentable::protein_, &JuskServingPresentable::saturatedFat_,
          &JuskServingPresentable::sodium_, &JuskServingPresentable::sugar_, &JuskServingPresentable::transFat_,
          &JuskServingPresentable::vitaminA_, &JuskServingPresentable::vitaminC_, &JuskServingPresentable::vitaminD_,
          &JuskServingPresentable::sugarAlcohols_, &JuskServingPresentable::addedSugar_,
          &JuskServingPresentable::isCustomEntity_})
        (*s).*field = zero;
    s->numberOfUnits_ = NSNumber::withInteger(1);
    s->isEmptyServing_ = true;
    return s;
}

std::vector<JuskServingPresentable::Ptr> JuskServingPresentable::createServingsFromJSON(
    const std::optional<std::string>& json) {
    if (!json) return {};
    auto parsed = foundation::JSONSerialization::JSONObjectWithData(*json);
    if (!parsed) {
        NSLog("Error parsing JSON: %@", parsed.error);
        return {};
    }
    if (!parsed.object->is_array()) {
        NSLog("Error parsing JSON: %@", "the JSON text is not an array");
        return {};
    }
    std::vector<Ptr> servings;
    for (const auto& element : *parsed.object)
        if (element.is_object()) servings.push_back(initWithDictionary(element));
    return servings;
}

nlohmann::json JuskServingPresentable::toDictionary() const {
    nlohmann::json out = nlohmann::json::object();
    for (const Field& f : kJSONFields) {
        if (f.number) out[f.key] = jsonOfNumber(this->*(f.number));
        else if (const auto& text = this->*(f.text)) out[f.key] = *text;
        else out[f.key] = nullptr;
    }
    return out;
}

std::optional<std::string> JuskServingPresentable::toJSONString() const {
    std::string error;
    auto text = foundation::JSONSerialization::dataWithJSONObject(toDictionary(), false, &error);
    if (!text) NSLog("Error converting to JSON: %@", error);
    return text;
}

std::optional<std::string> JuskServingPresentable::createJSONFromServingsArray(const std::vector<Ptr>& servings) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& s : servings) list.push_back(s ? s->toDictionary() : nlohmann::json(nullptr));
    std::string error;
    auto text = foundation::JSONSerialization::dataWithJSONObject(list, true, &error);
    if (!text) NSLog("Ошибка при создании JSON: %@", error);
    return text;
}

JuskServingPresentable::Ptr JuskServingPresentable::copy() const {
    auto s = std::make_shared<JuskServingPresentable>(*this);
    s->orderID_ = NSNumber();
    s->uuid_.reset();
    s->isEmptyServing_ = false;
    return s;
}

bool JuskServingPresentable::isHundredQuantityServing() const {
    if (numberOfUnits_.doubleValue() == 100.0) return true;
    if (!servingDescription_) return false;
    const std::string& d = *servingDescription_;
    return d == "g" || d == "ml" || d == foundation::AppLocalization::localizedString("g") ||
           d == foundation::AppLocalization::localizedString("volume_ml");
}
