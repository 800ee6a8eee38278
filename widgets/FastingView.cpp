/*
 * Fills the small and medium fasting views from their state variants and lays each out in a
 * GeometryReader as three stacked bands. Each constructor visits the state once, copying texts,
 * optional timer dates, the line percentage and, for feeding, the line state into plain fields;
 * fields a case does not set keep their defaults. Each body then measures the widget, splits its
 * height around the fasting line, and builds texts with timers above and below it; the small view
 * adds a corner icon, the medium view a link row.
 */
#include "widgets/FastingView.h"

#include "widgets/AssetSymbols.h"
#include "widgets/DeepLink.h"
#include "widgets/FastingCircle.h"
#include "widgets/WidgetFonts.h"

using namespace ui;

namespace {

// Wraps a date as a timer-styled text; each caller sets its own font and colour.
Text timer(const foundation::NSDate& date) { return Text(date, Text::DateStyle::timer); }

// The small view's corner icon (26 points) with its 2-point inset.
constexpr CGFloat kCornerIconRoom = 28;

}  // namespace

// The tap link opens the fasting screen; each case sets only the texts, dates and icon it has, and
// the rest keep the header's defaults (line at 0 in the fasting state, elapsed text at 16).
FastingSmallView::FastingSmallView(const FastingSmallViewState& state) : fastingURL(deepLink("widget/fasting/open")) {
    std::visit(Overloaded{
                   [this](const FastingSmallViewState::None& s) {
                       elapsedText = s.elapsedText;
                       remainingText = s.remainingText;
                       // No fast: no dates, and linePct stays 0, so the band texts show without
                       // timers and the line shows no progress.
                       linkIconId = "ios14_widget_play";
                   },
                   [this](const FastingSmallViewState::Ended& s) {
                       elapsedText = s.elapsedText;
                       elapsedDate = s.elapsedDate;
                       remainingText = s.lastFastDurationText;
                       linkIconId = "ios14_widget_play";
                       elapsedFontSize = 12;
                   },
                   [this](const FastingSmallViewState::Fasting& s) {
                       elapsedText = s.elapsedText;
                       elapsedDate = s.elapsedDate;
                       remainingText = s.remainingFastingText;
                       remainingDate = s.remainingDate;
                       linePct = s.pct;
                       // Only a running fast gets the close icon; every other case offers play.
                       linkIconId = "ios14_widget_close";
                   },
                   [this](const FastingSmallViewState::Feeding& s) {
                       elapsedText = s.elapsedText;
                       elapsedDate = s.elapsedDate;
                       remainingText = s.remainingFeedingText;
                       remainingDate = s.remainingDate;
                       linePct = s.pct;
                       linkIconId = "ios14_widget_play";
                       // Feeding is the only case that switches the line away from the fasting
                       // state, so only it draws the feeding colours.
                       lineState = FastingCircleState::feeding;
                   },
               },
               state.value);
}

View FastingSmallView::body() const {
    // A copy is captured so the geometry closure holds its own values rather than pointing at this
    // view.
    FastingSmallView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        // Each band takes half the height less half the line, so bands plus line fill the height:
        // at 170 high with a 20 line, 75 + 20 + 75.
        CGFloat band = h * 0.5 - v.lineWidth * 0.5;
        Color text = ColorResource::text().color();

        std::vector<View> upper = {Text(v.elapsedText)
                                       .font(WidgetFonts::regular(v.elapsedFontSize))
                                       .foregroundColor(text)
                                       .padding(0)
                                       .multilineTextAlignment(TextAlignment::leading)};
        // Without a date (the None case) the upper band holds the elapsed text alone.
        if (v.elapsedDate) upper.push_back(timer(*v.elapsedDate).font(WidgetFonts::bold(16)).foregroundColor(text));
        View upperBand = HStack(VerticalAlignment::center, {VStack(HorizontalAlignment::leading, 0, upper), Spacer(0)})
                             .frame(w, band, Alignment::top);

        // The line gets no timer or description here; its own link is the fasting path, while the
        // whole view links to the open path.
        View line = FastingLine(v.linePct, v.lineState, std::nullopt, "", deepLink("widget/fasting/"),
                                ColorResource::fasting().color(), v.lineWidth);
        line = line.frame(w, v.lineWidth, Alignment::center);

        // With a date the remaining text and timer form one Text, joined by a newline so the timer
        // sits on its own line; without one the text stands alone.
        View lowerText = v.remainingDate ? View(Text(v.remainingText + "\n") + timer(*v.remainingDate))
                                         : Text(v.remainingText).padding(0);
        lowerText = lowerText.font(WidgetFonts::regular(12)).foregroundColor(text);
        // The lower text wraps short of the corner icon rather than running under it.
        View lowerBand = HStack(VerticalAlignment::firstTextBaseline, 0, {lowerText, Spacer()})
                             .padding(Edge::trailing, kCornerIconRoom)
                             .frame(w, band, Alignment::bottom);

        View bands = VStack(HorizontalAlignment::center, 0, {upperBand, line, lowerBand});
        View icon = Image(v.linkIconId)
                        .renderingMode(Image::TemplateRenderingMode::template_)
                        .foregroundColor(ColorResource::main().color())
                        .fixedSize(true, true);
        View corner = HStack(VerticalAlignment::center, {Spacer(), VStack(HorizontalAlignment::center, {Spacer(), icon})})
                          .padding(Edge::bottom | Edge::trailing, 2);
        View stack = ZStack(Alignment::center, {bands, corner}).padding(0);
        // The tap link applies only when the URL is set.
        return v.fastingURL ? stack.widgetURL(*v.fastingURL) : stack;
    });
}

// Fields a case leaves unset stay empty, and body uses that emptiness to drop rows.
FastingView::FastingView(const FastingBigViewState& state) : fastingOpenURL(deepLink("widget/fasting/open")) {
    std::visit(Overloaded{
                   [this](const FastingBigViewState::None& s) {
                       titleText = s.noFastsTrackedText;
                       percentText = s.startTrackingFastText;
                       linkText = s.linkText;
                   },
                   [this](const FastingBigViewState::Ended& s) {
                       titleText = s.lastFastStartedText;
                       remainingText = s.lastFastEndedText;
                       elapsedText = s.sinceLastFastText;
                       elapsedDate = s.sinceLastFastDate;
                       percentText = s.lastFastDurationText;
                       linkText = s.linkText;
                   },
                   [this](const FastingBigViewState::Fasting& s) {
                       titleText = s.titleFastingText;
                       remainingText = s.remainingFastingText;
                       remainingDate = s.remainingFastingDate;
                       linePct = s.pct;
                       elapsedText = s.elapsedFastingText;
                       elapsedDate = s.elapsedFastingDate;
                       percentText = s.percentFastText;
                       linkText = s.linkText;
                   },
                   [this](const FastingBigViewState::Feeding& s) {
                       titleText = s.titleFeedingText;
                       remainingText = s.remainingFeedingText;
                       remainingDate = s.remainingFeedingDate;
                       linePct = s.pct;
                       elapsedText = s.elapsedFeedingText;
                       elapsedDate = s.elapsedFeedingDate;
                       percentText = s.percentFeedingText;
                       linkText = s.linkText;
                       lineState = FastingCircleState::feeding;
                   },
               },
               state.value);
}

View FastingView::body() const {
    FastingView v = *this;
    return GeometryReader([v](const GeometryProxy& proxy) -> View {
        CGFloat w = proxy.size.width, h = proxy.size.height;
        // Same split as the small view: the two bands share the height left over by the line.
        CGFloat band = h * 0.5 - v.lineWidth * 0.5;
        Color text = ColorResource::text().color();

        View title = HStack(VerticalAlignment::center,
                            {Text(v.titleText).font(WidgetFonts::bold(16)).foregroundColor(text), Spacer()});
        // An empty row by default, so the upper band keeps two children when there is no remaining
        // text (the None case).
        View second = HStack(VerticalAlignment::firstTextBaseline, 0, {});
        if (!v.remainingText.empty()) {
            Text remaining = Text(v.remainingText + " ");
            // Ended has remaining text but no remaining date, so it shows without a timer.
            if (v.remainingDate) remaining = remaining + timer(*v.remainingDate);
            second = HStack(VerticalAlignment::firstTextBaseline, 0,
                            {remaining.font(WidgetFonts::regular(12)).foregroundColor(text), Spacer(0)});
        }
        View upperBand = VStack(HorizontalAlignment::leading, 0, {title, second}).frame(w, band, Alignment::top);

        View line = FastingLine(v.linePct, v.lineState, std::nullopt, "", v.fastingOpenURL,
                                ColorResource::fasting().color(), v.lineWidth);
        line = line.frame(w, v.lineWidth, Alignment::center);

        // The elapsed row has the band's whole width (a duration of days, hours and minutes needs
        // it); the percent text shares the last row with the link.
        std::vector<View> rows;
        // Only None leaves elapsedText empty; then the lower band holds just the percent and link
        // row.
        if (!v.elapsedText.empty()) {
            Text elapsed = v.elapsedDate ? Text(v.elapsedText + " ") + timer(*v.elapsedDate) : Text(v.elapsedText);
            rows.push_back(elapsed.font(WidgetFonts::semibold(16)).foregroundColor(text));
        }
        // The percent text grows to 16 when it is the only text below the line (None), and is 12
        // beside an elapsed row.
        View percent = Text(v.percentText)
                           .font(WidgetFonts::regular(v.elapsedText.empty() ? 16 : 12))
                           .foregroundColor(text);
        View link = Link(v.fastingOpenURL, Text(v.linkText)
                                               .font(WidgetFonts::regular(16))
                                               .foregroundColor(ColorResource::main().color()));
        rows.push_back(HStack(VerticalAlignment::bottom, {percent, Spacer(0), link}));
        View lowerBand = VStack(HorizontalAlignment::leading, 0, rows).frame(w, band, Alignment::bottom);

        // The link in the last row has its own tap; widgetURL covers taps anywhere else, and both
        // use fastingOpenURL.
        return VStack(HorizontalAlignment::center, 0, {upperBand, line, lowerBand}).widgetURL(v.fastingOpenURL);
    });
}
