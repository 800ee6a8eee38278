/*
 * Lays out a small ring's centre inside a `GeometryReader`. Two full-size frames are stacked, so
 * the value sits centred and the caption sits at the bottom.
 */
#include "widgets/SmallNutrientView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/WidgetFonts.h"

using namespace ui;

View SmallNutrientView::body() const {
    // The closure captures a copy, not `this`.
    SmallNutrientView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
               CGFloat w = proxy.size.width, h = proxy.size.height;
               return Group({
                   Text(v.titleText)
                       .font(WidgetFonts::heavy(16))
                       .foregroundColor(ColorResource::text().color())
                       .frame(w, h, Alignment::center),
                   Text(v.subtitleText)
                       .font(WidgetFonts::regular(10))
                       .foregroundColor(ColorResource::lightText().color())
                       .padding(Edge::bottom, h / 13)
                       .frame(w, h - h / 13, Alignment::bottom),
               });
           })
        .padding(Edge::bottom, 2);
}
