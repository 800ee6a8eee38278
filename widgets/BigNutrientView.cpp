#include "widgets/BigNutrientView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/DeviceLanguageText.h"
#include "widgets/WidgetFonts.h"
#include "widgets/WidgetTextBuilders.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace CentreLayout {

namespace {

// How far below the top of its line a title's capitals begin, in parts of its font size.
constexpr CGFloat kTitleCapitalsBelowLineTop = 0.2;
// The smallest a title is drawn, in parts of its font size.
constexpr double kTitleMinimumScale = 0.6;

}  // namespace

CGFloat chordWidth(CGFloat w, CGFloat h, CGFloat top, CGFloat bottom) {
    // The ring's track is side / 18.9 wide with its outer edge on the shorter side, centred in
    // the reader.
    const CGFloat side = std::min(w, h);
    const CGFloat inner = side / 2 - side / 18.9;
    const CGFloat fromCentre = std::max(std::fabs(top - h / 2), std::fabs(bottom - h / 2));
    if (fromCentre >= inner) return 0;
    return 2 * std::sqrt(inner * inner - fromCentre * fromCentre);
}

CGFloat titleWidth(CGFloat w, CGFloat h) {
    // The title's capitals begin about a fifth of its font size below the top of its line, which
    // starts a fifth of the height down.
    const CGFloat top = h * 0.2 + h * 0.16 * kTitleCapitalsBelowLineTop;
    return chordWidth(w, h, top, top + h * 0.16);
}

View bigBlock(CGFloat w, CGFloat h, const std::string& title, std::vector<View> lines) {
    // A title too wide for that chord is drawn smaller, so that it keeps to one line and to the
    // inside of the ring whatever the language's word for it.
    return VStack(HorizontalAlignment::center, 3, {
                      Text(title)
                          .font(WidgetFonts::regular(h * 0.16))
                          .foregroundColor(ColorResource::lightText().color())
                          .lineLimit(1)
                          .minimumScaleFactor(kTitleMinimumScale)
                          .frame(FlexFrame{.maxWidth = titleWidth(w, h)}),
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
            // With a percent line below there is no room for a second line: a value line wider
            // than the inner circle's chord where it lies is drawn smaller instead of crossing
            // the ring (its line is about 1.2 of its font size high, below the title's).
            for (size_t i = 0; i < lines.size(); ++i) {
                const CGFloat top = h * 0.2 + h * 0.16 * 1.2 + 3 + static_cast<CGFloat>(i) * size * 1.2;
                lines[i] = lines[i]
                               .lineLimit(1)
                               .minimumScaleFactor(0.7)
                               .frame(FlexFrame{.maxWidth = CentreLayout::chordWidth(w, h, top + size * 0.15,
                                                                                     top + size * 1.05)});
            }
            lines.push_back(Text(percentText(v.percents) + v.percentDesciptionText)
                                .font(WidgetFonts::regular(size))
                                .foregroundColor(ColorResource::lightText().color()));
        }
        return CentreLayout::bigBlock(w, h, v.title, std::move(lines));
    });
}
