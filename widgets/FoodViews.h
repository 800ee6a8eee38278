// The food widget's views: `FoodLargeView` (large family, up to 6 rows under a header) and
// `FoodSmallView` (medium family, up to 3 rows beside an icon column), the row list both show
// and one row. Every row is a deep link that adds its food; three icons open the host app's food
// search, barcode scanner and quick-food entry. Plain values rebuilt for every entry.
#pragma once

#include "platform/ui/View.h"
#include "widgetdata/FoodWidgetData.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct FoodRow {
    WidgetFood food;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FoodListView {
    std::vector<WidgetFood> foods;
    bool reverseColors = false;

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FoodLargeView {
    // The most rows it shows; no family shows more.
    static constexpr size_t maxFoods = 6;

    std::string title;
    std::string emptyText;
    std::vector<WidgetFood> foods;
    std::string addFoodsURL;
    std::string barcodeURL;
    std::string quickFoodURL;

    FoodLargeView(const std::optional<FoodWidgetData>& data, bool isFavorites);

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FoodSmallView {
    static constexpr size_t maxFoods = 3;

    std::vector<WidgetFood> foods;
    std::string emptyText;
    std::string addFoodsURL;
    std::string barcodeURL;
    std::string quickFoodsURL;

    FoodSmallView(const std::optional<FoodWidgetData>& data, bool isFavorites);

    ui::View body() const;
    operator ui::View() const { return body(); }
};

// The food widget's background behind (before iOS 17) or as the container background of `view`.
ui::View foodWidgetBackground(const ui::View& view);
