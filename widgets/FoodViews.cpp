/*
 * Builds the food widget's views: rows of foods that each link to their own addingURL, a list that
 * stripes them, and small and large layouts with links to search, barcode and quick food. The
 * constructors cut the chosen list (favourites or recent) down to a cap and prepare the empty-list
 * note; the bodies layer the note over the list only when no food is left, and wrap everything in
 * the light background suited to the system version.
 */
#include "widgets/FoodViews.h"

#include "platform/widgetkit/SystemVersion.h"
#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/WidgetFonts.h"

#include <algorithm>
#include <limits>

using namespace ui;

namespace {

// Picks favourites or recents and keeps at most cap of them from the front: 7 recents with a cap
// of 5 give the first 5; missing data gives none.
std::vector<WidgetFood> listOf(const std::optional<FoodWidgetData>& data, bool isFavorites, size_t cap) {
    if (!data) return {};
    const auto& all = isFavorites ? data->favoriteFoods : data->recentFoods;
    return std::vector<WidgetFood>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(cap, all.size())));
}

// The localized note, followed after a blank line by the data's emoji placeholder when one is
// present.
std::string emptyTextOf(const std::optional<FoodWidgetData>& data, bool isFavorites) {
    std::string text = localizedString(isFavorites ? "favoriteFoodNote" : "recentFoodsNote");
    if (data && data->emojiPlaceholder) text += "\n\n" + *data->emojiPlaceholder;
    return text;
}

View icon(const std::string& name) {
    return Image(name)
        .renderingMode(Image::TemplateRenderingMode::template_)
        .foregroundColor(ColorResource::main().color())
        .fixedSize(true, true);
}

View emptyTextView(const std::string& text) {
    return Text(text)
        .font(WidgetFonts::regular(12))
        .foregroundColor(ColorResource::lightText().color())
        .multilineTextAlignment(TextAlignment::center)
        .fixedSize(true, false);
}

}  // namespace

View FoodRow::body() const {
    std::vector<View> nameLine = {
        Text(food.name).lineLimit(1).font(WidgetFonts::semibold(16)).foregroundColor(ColorResource::text().color())};
    // The pencil mark shows only when isMyRecipe is set and the image resource resolves.
    if (food.isMyRecipe) {
        if (auto pencil = ImageResource::searchIconPencil().uiImage()) {
            nameLine.push_back(Image(*pencil).frame(14, 14, Alignment::center));
        }
    }
    // Info text turns red over goal and is half-opacity text colour otherwise.
    Color infoColour = food.isOverGoal ? ColorResource::redUniversal().color()
                                       : ColorResource::text().color().opacity(0.5);
    View texts = VStack(HorizontalAlignment::leading, 0,
                        {HStack(VerticalAlignment::center, 3, nameLine),
                         Text(food.info).lineLimit(1).font(WidgetFonts::regular(12)).foregroundColor(infoColour)})
                     .padding(Edge::leading, 20);
    View radio = icon("ios14_widget_radio_button").padding(Edge::trailing, 13);
    return ZStack(Alignment::center, {HStack(VerticalAlignment::center, {texts, Spacer(), radio})})
        .padding(Edge::top | Edge::bottom, 5);
}

View FoodListView::body() const {
    std::vector<View> rows;
    for (const auto& food : foods) {
        // Position is the index of the first row equal to this food; with reverseColors false,
        // rows 0, 2, 4 get the light background and 1, 3 stay clear, and true swaps them.
        size_t position = static_cast<size_t>(std::find(foods.begin(), foods.end(), food) - foods.begin());
        bool even = position % 2 == 0;
        bool tinted = reverseColors ? !even : even;
        View background = tinted ? View(ColorResource::lightBg().color()) : View(Color::clear);
        rows.push_back(Link(food.addingURL, View(FoodRow{food}).background(background)));
    }
    // The list takes all the space offered and pins its rows to the top, so a short list leaves
    // blank space below.
    return VStack(HorizontalAlignment::center, 0, rows)
        .frame(FlexFrame{.minWidth = 0, .maxWidth = std::numeric_limits<CGFloat>::infinity(), .minHeight = 0, .maxHeight = std::numeric_limits<CGFloat>::infinity(),
                         .alignment = Alignment::top});
}

// Title, list and empty note all follow isFavorites, so one flag switches the whole view.
FoodLargeView::FoodLargeView(const std::optional<FoodWidgetData>& data, bool isFavorites)
    : title(localizedString(isFavorites ? "favorites" : "recent")),
      emptyText(emptyTextOf(data, isFavorites)),
      foods(listOf(data, isFavorites, maxFoods)),
      addFoodsURL(deepLink("widget/search/open")),
      barcodeURL(deepLink("widget/barcode/open")),
      quickFoodURL(deepLink("widget/quickFood/open")) {}

View FoodLargeView::body() const {
    View icons = HStack(VerticalAlignment::center, 23,
                        {Link(addFoodsURL, icon("ios14_widget_plus")), Link(barcodeURL, icon("ios14_widget_barcode")),
                         Link(quickFoodURL, icon("ios14_widget_quick_food"))})
                     .padding(Edge::trailing, -1);
    View header = HStack(VerticalAlignment::center,
                         {Text(title).font(WidgetFonts::heavy(18)).foregroundColor(ColorResource::text().color()),
                          Spacer(), icons})
                      .padding(Edge::leading | Edge::trailing, 16)
                      .padding(Edge::top, 16)
                      .padding(Edge::bottom, 10);
    std::vector<View> layers = {
        VStack(HorizontalAlignment::center, 0,
               {header, View(FoodListView{foods, true}).padding(Edge::leading | Edge::trailing, 5)})};
    // The note is layered over the list only when there are no foods to show.
    if (foods.empty()) layers.push_back(emptyTextView(emptyText));
    return foodWidgetBackground(ZStack(Alignment::center, layers));
}

FoodSmallView::FoodSmallView(const std::optional<FoodWidgetData>& data, bool isFavorites)
    : foods(listOf(data, isFavorites, maxFoods)),
      emptyText(emptyTextOf(data, isFavorites)),
      addFoodsURL(deepLink("widget/search/open")),
      barcodeURL(deepLink("widget/barcode/open")),
      quickFoodsURL(deepLink("widget/quickFood/open")) {}

View FoodSmallView::body() const {
    FoodSmallView v = *this;
    View content = GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat H = proxy.size.height;
        // The small list stripes from the first row, unlike the large one.
        std::vector<View> list = {View(FoodListView{v.foods, false}).padding(Edge::top | Edge::bottom, 8)};
        if (v.foods.empty()) list.push_back(emptyTextView(v.emptyText));
        // A 1-point divider at 78% of the height: 155 high gives about 121.
        View divider = Rectangle().fill(ColorResource::main().color().opacity(0.35)).frame(1, 0.78 * H, Alignment::center);
        auto linked = [](const std::string& url, const View& image) {
            return Link(url, image).padding(Edge::leading, 16).padding(Edge::trailing, 16);
        };
        View column = VStack(HorizontalAlignment::center,
                             {Spacer(), linked(v.addFoodsURL, icon("ios14_widget_plus")), Spacer(),
                              linked(v.barcodeURL, icon("ios14_widget_barcode")), Spacer(),
                              linked(v.quickFoodsURL, icon("ios14_widget_quick_food").padding(Edge::trailing, -2)),
                              Spacer()});
        return HStack(VerticalAlignment::center, 0, {ZStack(Alignment::center, list), divider, column});
    });
    return foodWidgetBackground(content);
}

View foodWidgetBackground(const View& view) {
    Color bg = ColorResource::lightBg().color();
    // From system 17 on the colour goes in as the container background; before, as a plain
    // background behind the view.
    if (widgetkit::isOperatingSystemAtLeast(17)) return view.containerBackground(View(bg));
    return view.background(View(bg), Alignment::center);
}
