#include "widgets/FastingCircle.h"

#include "widgetdata/LocalizationManager.h"
#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/JuskCircle.h"
#include "widgets/LineView.h"

using namespace ui;

FastingCircle::FastingCircle(double progressPct, std::string descriptionText, std::string remainingText,
                             std::optional<foundation::NSDate> timerDate, FastingCircleState state)
    : progressPct(progressPct),
      descriptionText(std::move(descriptionText)),
      remainingText(std::move(remainingText)),
      timerDate(timerDate),
      state(state),
      fastingTitle(localizedString("fasting.widget.title")),
      feedingTitle(localizedString("fasting.widget.label.feeding")),
      backFastingColor(ColorResource::fasting().color().opacity(0.2)),
      backFeedingColor(ColorResource::main().color().opacity(0.2)),
      segmentFastingColor(ColorResource::fasting().color()),
      segmentFeedingColor(ColorResource::main().color()),
      fastingOpenUrl(deepLink("widget/fasting/open")),
      closeIcon("ios14_widget_close"),
      playIcon("ios14_widget_play") {}

View FastingCircle::body() const {
    bool feeding = state == FastingCircleState::feeding;
    Circle circle;
    circle.segments = {CircleSegment{0, 0, progressPct}};
    circle.overloadPct = overloadPct;
    circle.backCircleColor = feeding ? backFeedingColor : backFastingColor;
    circle.segmentCircleColor = feeding ? segmentFeedingColor : segmentFastingColor;
    circle.segmentOffset = Angle::degrees(1);
    circle.overloadCircleColor = Color::red;
    circle.backSegmentColor = Color::clear;
    JuskCircle ring{circle, CircleSize::bigFasting(feeding ? feedingTitle : fastingTitle, state, descriptionText,
                                                   remainingText, timerDate)};

    View icon = Image(state == FastingCircleState::fasting ? closeIcon : playIcon)
                    .renderingMode(Image::TemplateRenderingMode::template_)
                    .foregroundColor(ColorResource::main().color())
                    .fixedSize(true, true);
    View corner = HStack({Spacer(), VStack({Spacer(), icon})})
                      .padding(Edge::bottom | Edge::trailing, -3);
    return ZStack(Alignment::center, {ring, corner}).widgetURL(fastingOpenUrl).padding(0);
}

FastingLine::FastingLine(double pct, FastingCircleState state, std::optional<foundation::NSDate> valueTimerDate,
                         std::string describeText, std::string fastingURL, ui::Color fastingColor, double lineWidth)
    : pct(pct),
      state(state),
      valueTimerDate(valueTimerDate),
      describeText(std::move(describeText)),
      fastingURL(std::move(fastingURL)),
      fastingColor(std::move(fastingColor)),
      lineWidth(lineWidth),
      feedingColor(ColorResource::main().color()),
      backgroundFastingColor(ColorResource::fasting().color().opacity(0.2)),
      backgroundFeedingColor(ColorResource::main().color().opacity(0.2)) {}

View FastingLine::body() const {
    if (state == FastingCircleState::none) return Link(fastingURL, Spacer());
    bool feeding = state == FastingCircleState::feeding;
    LineView line{pct, "", valueTimerDate, describeText, lineWidth, feeding ? feedingColor : fastingColor,
                  feeding ? backgroundFeedingColor : backgroundFastingColor};
    return Link(fastingURL, line);
}
