// The two views of the fasting widget: `FastingSmallView` (small family) and `FastingView`
// (medium family). Each maps its state onto three bands: texts above, the fasting line in the
// middle (`lineWidth` high), texts below, each band half the height less half the line. Dates are
// shown as live timers. A tap opens the host app's fasting screen. Plain values.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/View.h"
#include "widgets/FastingCircleState.h"
#include "widgets/FastingViewState.h"

#include <optional>
#include <string>

struct FastingSmallView {
    std::string elapsedText;
    std::optional<foundation::NSDate> elapsedDate;
    std::string remainingText;
    std::optional<foundation::NSDate> remainingDate;
    double linePct = 0;
    std::string linkIconId;
    std::optional<std::string> fastingURL;
    FastingCircleState lineState = FastingCircleState::fasting;
    double elapsedFontSize = 16;
    double lineWidth = 20;

    explicit FastingSmallView(const FastingSmallViewState& state);

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct FastingView {
    std::string titleText;
    std::string remainingText;
    std::optional<foundation::NSDate> remainingDate;
    double linePct = 0;
    std::string elapsedText;
    std::optional<foundation::NSDate> elapsedDate;
    std::string linkText;
    std::string percentText;
    std::string fastingOpenURL;
    FastingCircleState lineState = FastingCircleState::fasting;
    double lineWidth = 20;

    explicit FastingView(const FastingBigViewState& state);

    ui::View body() const;
    operator ui::View() const { return body(); }
};
