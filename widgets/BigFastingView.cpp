#include "widgets/BigFastingView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/BigNutrientView.h"
#include "widgets/DeviceLanguageText.h"
#include "widgets/WidgetFonts.h"

using namespace ui;

View BigFastingView::body() const {
    BigFastingView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        double size = h * 0.1;
        auto label = [&](const std::optional<std::string>& text) -> View {
            return Text(text.value_or(std::string()))
                .font(WidgetFonts::regular(size))
                .foregroundColor(ColorResource::lightText().color())
                .multilineTextAlignment(TextAlignment::center);
        };
        Text timer = v.timerDate ? Text(*v.timerDate, Text::DateStyle::timer)
                                 : Text(textInDeviceLanguage("00:00:00"));
        View timerLine = timer.font(WidgetFonts::bold(size))
                             .foregroundColor(ColorResource::text().color())
                             .multilineTextAlignment(TextAlignment::center);
        std::vector<View> lines;
        if (v.fastingState != FastingCircleState::none) lines.push_back(label(v.descriptionValueText));
        lines.push_back(timerLine);
        lines.push_back(label(v.remainingText));
        return CentreLayout::bigBlock(w, h, v.title, std::move(lines));
    });
}
