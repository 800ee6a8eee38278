#include "widgets/MediumNutrientView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/WidgetFonts.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

// The widest the title may be: the chord of the ring's inner circle (the track is side / 18.9
// wide, its outer edge on the shorter side) at the top of the title's line, which sits above the
// value line (16 points, about 1.2 of that high) centred in the reader, its own h / 9 frame
// overflowed by its 11-point line.
CGFloat mediumTitleWidth(CGFloat w, CGFloat h) {
    const CGFloat side = std::min(w, h);
    const CGFloat inner = side / 2 - side / 18.9;
    const CGFloat fromCentre = 16 * 1.2 / 2 + h / 18 + 11 * 1.2 / 2;
    if (fromCentre >= inner) return 0;
    return 2 * std::sqrt(inner * inner - fromCentre * fromCentre);
}

}  // namespace

View MediumNutrientView::body() const {
    MediumNutrientView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        return VStack(HorizontalAlignment::center, 0, {
                          Spacer(5),
                          // A title too wide for the ring there is drawn smaller, on one line.
                          Text(v.titleText)
                              .font(WidgetFonts::regular(11))
                              .foregroundColor(ColorResource::lightText().color())
                              .lineLimit(1)
                              .minimumScaleFactor(0.6)
                              .frame(FlexFrame{.maxWidth = mediumTitleWidth(w, h)})
                              .frame(std::nullopt, h / 9, Alignment::center),
                          Text(v.valueText)
                              .font(WidgetFonts::bold(16))
                              .foregroundColor(ColorResource::text().color()),
                          Text(v.subValueText)
                              .font(WidgetFonts::regular(11))
                              .foregroundColor(ColorResource::lightText().color())
                              .frame(std::nullopt, h / 9, Alignment::center),
                          Spacer(5),
                      })
            .frame(w, h, Alignment::center);
    });
}
