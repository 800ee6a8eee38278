#include "widgets/BigNutrientView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/DeviceLanguageText.h"
#include "widgets/WidgetFonts.h"

#include <algorithm>

using namespace ui;

namespace CentreLayout {

View bigBlock(CGFloat w, CGFloat h, const std::string& title, std::vector<View> lines) {
    return VStack(HorizontalAlignment::center, 3, {
                      Text(title)
                          .font(WidgetFonts::regular(h * 0.16))
                          .foregroundColor(ColorResource::lightText().color()),
                      VStack(HorizontalAlignment::center, 0, std::move(lines)),
                  })
        .frame(FlexFrame{.minWidth = 0, .maxWidth = w, .minHeight = 0, .maxHeight = h, .alignment = Alignment::top})
        .padding(Edge::top, h * 0.2);
}

View valueLine(const std::string& value, const std::string& description, double fontSize) {
    Text joined = Text(value).font(WidgetFonts::bold(fontSize)).foregroundColor(ColorResource::text().color()) +
                  Text(textInDeviceLanguage(" %@", {description}))
                      .font(WidgetFonts::regular(fontSize))
                      .foregroundColor(ColorResource::lightText().color());
    return joined.multilineTextAlignment(TextAlignment::center);
}

}  // namespace CentreLayout

View BigNutrientView::body() const {
    BigNutrientView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        double size = h * 0.1;
        std::vector<View> lines = {
            CentreLayout::valueLine(v.consumedValueText, v.eatenDescriptionText, size),
            CentreLayout::valueLine(v.leftValueText, v.leftDescriptionText, size),
        };
        if (v.percentDesciptionText.empty()) {
            // Without a percent line the ring has room below for one more line: a value line
            // wider than the inner circle where it sits takes a second line instead of crossing
            // the ring. The circle's chord there is about 0.87 of the ring's side at the first
            // line and 0.84 at the second, which lies further from the centre.
            const CGFloat side = std::min(w, h);
            lines[0] = lines[0].frame(FlexFrame{.maxWidth = side * 0.87});
            lines[1] = lines[1].frame(FlexFrame{.maxWidth = side * 0.84});
        } else {
            lines.push_back(Text(textInDeviceLanguage("%lld%@", {v.percents, v.percentDesciptionText}))
                                .font(WidgetFonts::regular(size))
                                .foregroundColor(ColorResource::lightText().color()));
        }
        return CentreLayout::bigBlock(w, h, v.title, std::move(lines));
    });
}
