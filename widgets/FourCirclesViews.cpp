/*
 * Builds the four-circles widget's three layouts, each inside a geometry reader that sizes it to
 * the space it is offered. carbsFirst sets the ring order. Energy always leads; with carbohydrate
 * priority, or with no snapshot, carbs come next, otherwise protein, with carbs last. The medium
 * and large layouts stack fourCirclesLines under the rings in a frame of one spacing plus two line
 * heights. Each body copies its value into the reader's closure, so the closure owns its own data.
 */
#include "widgets/FourCirclesViews.h"

#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/FastingCircle.h"
#include "widgets/NutrientCircle.h"
#include "widgets/WaterView.h"
#include "widgets/WidgetTextBuilders.h"

#include <algorithm>

using namespace ui;

namespace {

// No snapshot counts as carbohydrate priority, so a placeholder shows the carbs-first order.
bool carbsFirst(const std::optional<FourCirclesWidgetData>& data) {
    return !data || data->settings.isCarbsPriority;
}

View ring(const std::optional<FourCirclesWidgetData>& data, NutrientType n, NutrientRingSize size) {
    return nutrientCircle(data, n, size);
}

}  // namespace

View fourCirclesLines(const std::optional<FourCirclesWidgetData>& data, double spacing, double lineHeight) {
    std::vector<View> lines;
    // The water line needs both a snapshot and the user's water setting switched on.
    if (data && data->settings.isWaterWidgetOn) {
        lines.push_back(View(WaterLine{waterFillFraction(data), waterLeftValueText(data, false), waterDescribeText(data), 16,
                                       ColorResource::waterEmptyLine().color(), ColorResource::water().color(),
                                       deepLink("widget/water")})
                            .frame(std::nullopt, lineHeight));
    }
    // fastingLineState alone decides whether the fasting line appears; none hides it.
    FastingCircleState state = fastingLineState(data);
    if (state != FastingCircleState::none) {
        std::optional<foundation::NSDate> timer;
        // The timer runs to one second after the fast's end date; without fasting data the line
        // gets no timer.
        if (data && data->fastingData) timer = data->fastingData->endDate.dateByAddingTimeInterval(1);
        lines.push_back(View(FastingLine(fastingPercent(data), state, timer, fastingLineDescribeText(data),
                                         deepLink("widget/fasting/"), ColorResource::fasting().color(), 16))
                            .frame(std::nullopt, lineHeight));
    }
    // With no lines the stack is empty, and the callers' fixed frame still keeps the block's
    // height.
    return VStack(HorizontalAlignment::center, spacing, lines);
}

View FourCirclesSmallView::body() const {
    auto d = data;
    return GeometryReader([d](const GeometryProxy& proxy) -> View {
        // Read by rows, the block is calories and carbs over protein and fat when p is set, and
        // calories and protein over fat and carbs when it is not.
        bool p = carbsFirst(d);
        auto s = NutrientRingSize::small;
        View column1 = VStack(HorizontalAlignment::center, 5,
                              {ring(d, NutrientType::calories, s), ring(d, p ? NutrientType::protein : NutrientType::fat, s)});
        View column2 = VStack(HorizontalAlignment::center, 5,
                              {ring(d, p ? NutrientType::carbs : NutrientType::protein, s),
                               ring(d, p ? NutrientType::fat : NutrientType::carbs, s)});
        // The block is centred in the full space the reader reports.
        return HStack(VerticalAlignment::center, 5, {column1, column2})
            .frame(proxy.size.width, proxy.size.height, Alignment::center);
    });
}

View FourCirclesMediumView::body() const {
    FourCirclesMediumView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        bool p = carbsFirst(v.data);
        auto s = NutrientRingSize::medium;
        std::vector<NutrientType> order = p ? std::vector{NutrientType::calories, NutrientType::carbs,
                                                          NutrientType::protein, NutrientType::fat}
                                            : std::vector{NutrientType::calories, NutrientType::protein,
                                                          NutrientType::fat, NutrientType::carbs};
        std::vector<View> rings;
        for (auto n : order) rings.push_back(ring(v.data, n, s));
        CGFloat w = proxy.size.width;
        // With the defaults, the lines' frame is 5 + 2 × 16 = 37 points high, whether it holds two
        // lines or none.
        return VStack(HorizontalAlignment::center, 0,
                      {HStack(VerticalAlignment::center, 5, rings).frame(w, std::nullopt),
                       Spacer(v.spacing),
                       fourCirclesLines(v.data, v.spacing, v.lineHeight).frame(w, v.spacing + 2 * v.lineHeight)})
            .frame(w, proxy.size.height, Alignment::center);
    });
}

View FourCirclesLargeView::body() const {
    FourCirclesLargeView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        bool p = carbsFirst(v.data);
        auto s = NutrientRingSize::big;
        // A spacer on each side centres the pair; the two rings themselves touch, with no spacing
        // between them.
        auto row = [&](NutrientType a, NutrientType b) {
            return HStack(VerticalAlignment::center, 0, {Spacer(), ring(v.data, a, s), ring(v.data, b, s), Spacer()});
        };
        // The rows follow the same order as the small layout's block.
        View row1 = p ? row(NutrientType::calories, NutrientType::carbs) : row(NutrientType::calories, NutrientType::protein);
        View row2 = p ? row(NutrientType::protein, NutrientType::fat) : row(NutrientType::fat, NutrientType::carbs);
        CGFloat w = proxy.size.width;
        // Here the gap comes from lineSpacing rather than spacing; with the defaults the frame is
        // again 37 points.
        return VStack(HorizontalAlignment::center, 10,
                      {row1, row2,
                       fourCirclesLines(v.data, v.lineSpacing, v.lineHeight).frame(w, v.lineSpacing + 2 * v.lineHeight)})
            .frame(w, proxy.size.height, Alignment::center);
    });
}
