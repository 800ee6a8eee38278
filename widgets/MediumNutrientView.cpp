#include "widgets/MediumNutrientView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/WidgetFonts.h"

using namespace ui;

View MediumNutrientView::body() const {
    MediumNutrientView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        return VStack(HorizontalAlignment::center, 0, {
                          Spacer(5),
                          Text(v.titleText)
                              .font(WidgetFonts::regular(11))
                              .foregroundColor(ColorResource::lightText().color())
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
