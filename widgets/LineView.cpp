/*
 * Draws the progress bar inside a geometry reader. A background stroke runs across the full width
 * at half height, a progress stroke is drawn when pct is positive, and the centred text lies on
 * top. The outer frame is lineWidth tall, and horizontal padding of half a line width keeps the
 * round caps within the offered width.
 */
#include "widgets/LineView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/DeviceLanguageText.h"
#include "widgets/WidgetFonts.h"

using namespace ui;

View LineView::body() const {
    LineView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
               CGFloat w = proxy.size.width, h = proxy.size.height;
               StrokeStyle style{.lineWidth = v.lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::miter,
                                 .miterLimit = 10};
               std::vector<View> layers;

               Path background;
               background.move({0, h / 2});
               background.addLine({w, h / 2});
               layers.push_back(Shape(background).stroke(v.backgroundColor, style));

               // A pct of 0 or below draws no progress stroke. At 0.5 on a 200-point bar the
               // stroke ends at x = 100.
               if (v.pct > 0) {
                   Path progress;
                   progress.move({0, h / 2});
                   progress.addLine({w * v.pct, h / 2});
                   layers.push_back(Shape(progress).stroke(v.progressColor, style));
               }

               Color textColor = ColorResource::text().color();
               // The " %@" format puts a space between the bold value or timer and describeText.
               Text description = Text(textInDeviceLanguage(" %@", {v.describeText}))
                                      .font(WidgetFonts::regular(14))
                                      .foregroundColor(textColor);
               View text;
               // A timer date replaces highlightedValueText completely; only then is centre
               // alignment set for the combined text.
               if (v.valueTimerDate) {
                   Text timer = Text(*v.valueTimerDate, Text::DateStyle::timer)
                                    .font(WidgetFonts::bold(14))
                                    .foregroundColor(textColor);
                   text = (timer + description).multilineTextAlignment(TextAlignment::center);
               } else {
                   text = Text(v.highlightedValueText).font(WidgetFonts::bold(14)).foregroundColor(textColor) +
                          description;
               }
               // The text gets the reader's full size, so it is centred on the bar.
               layers.push_back(text.frame(w, h, Alignment::center));
               return ZStack(Alignment::center, std::move(layers));
           })
        .frame(std::nullopt, v.lineWidth, Alignment::center)
        .padding(Edge::horizontal, v.lineWidth / 2);
}
