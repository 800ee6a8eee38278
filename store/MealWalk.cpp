#include "store/MealWalk.h"

#include "store/JuskMeal.h"
#include "store/JuskServingPresentable.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/StoredValues.h"
#include "platform/foundation/TextEncoding.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// What a meal's serving is made from, in the order of the fields of the reading below.
const std::vector<std::string> kMealKeyPaths = {"chosenServingJSON", "food.defaultServingJSON", "servingQuantity",
                                                "dailyBreakdown"};

// The servings of one walk by their text: each text is parsed once. What is kept is bounded in
// all; past that a text is parsed each time it comes, as each meal's own text would be. Meals of
// one recipe or one food mostly come with the same text one after the other, so the last one is
// looked at first.
class ServingsByText {
public:
    const JuskServingPresentable* serving(std::string_view stored) {
        // A text too long for any serving is refused by its length alone, once for the walk.
        if (stored.size() > JuskServingPresentable::kLargestServingText) {
            if (!toldTooLong_) JuskServingPresentable::initWithJSONString(stored);
            toldTooLong_ = true;
            return nullptr;
        }
        if (last_ && stored == last_->first) return last_->second.get();
        std::string replaced;
        std::string_view text = stored;
        if (!foundation::isValidUTF8(stored)) text = replaced = foundation::validUTF8(stored);
        if (auto it = parsed_.find(text); it != parsed_.end()) {
            if (text == stored) last_ = &*it;
            return it->second.get();
        }
        JuskServingPresentable::Ptr serving = JuskServingPresentable::initWithJSONString(text);
        const JuskServingPresentable* answer = serving.get();
        if (parsed_.size() < kKeptTexts && keptBytes_ + text.size() <= kKeptBytes) {
            keptBytes_ += text.size();
            auto* kept = &*parsed_.emplace(std::string(text), std::move(serving)).first;
            if (text == stored) last_ = kept;
        } else {
            unkept_ = std::move(serving);  // alive until the next text
        }
        return answer;
    }

    const JuskServingPresentable* empty() {
        if (!empty_) empty_ = JuskServingPresentable::createEmptyServingPresentable();
        return empty_.get();
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Parsed = std::unordered_map<std::string, JuskServingPresentable::Ptr, Hash, std::equal_to<>>;
    // At most a few megabytes in all: the texts, and a parsed serving (under a kilobyte) for each.
    static constexpr size_t kKeptBytes = 4 * 1024 * 1024;
    static constexpr size_t kKeptTexts = 8192;
    Parsed parsed_;
    Parsed::value_type* last_ = nullptr;  // the last text found or kept, as stored
    size_t keptBytes_ = 0;
    JuskServingPresentable::Ptr unkept_;
    JuskServingPresentable::Ptr empty_;
    bool toldTooLong_ = false;
};

}  // namespace

std::optional<size_t> walkMeals(const coredata::NSManagedObject& owner, std::string_view key,
                                const std::function<void(const MealReading&)>& each) {
    size_t count = 0;
    coredata::NSManagedObjectContext* context = owner.managedObjectContext();
    if (context && !context->hasChanges()) {
        ServingsByText servings;
        const bool read = context->enumerateSetValues(owner, key, kMealKeyPaths, [&](const coredata::StoredValues& stored) {
            // As JuskMeal::serving: the chosen serving, else the food's default one, else the empty
            // serving. When a text does not parse, the food's servings would come next, and a food
            // has none.
            MealReading meal;
            if (auto chosen = stored.bytes(0)) meal.serving = servings.serving(*chosen);
            else if (auto fallback = stored.bytes(1)) meal.serving = servings.serving(*fallback);
            else meal.serving = servings.empty();
            meal.servingQuantity = stored.number(2);
            meal.dailyBreakdown = stored.number(3);
            each(meal);
            ++count;
            return true;
        });
        if (!read) return std::nullopt;
        return count;
    }
    for (const auto& meal : owner.setForKey<JuskMeal>(key)) {
        if (!meal) continue;
        const auto serving = meal->serving();
        each(MealReading{serving.get(), meal->servingQuantity(), meal->dailyBreakdown()});
        ++count;
    }
    return count;
}
