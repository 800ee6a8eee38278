// The ring drawing kit: every circular progress display of the widgets is a `JuskCircle`, a
// ring description (`Circle`) plus the text block in its middle (`CircleSize`). The kit knows
// nothing about nutrients, water or fasts; callers fill in percents, colours and texts.
//
// A ring is a full track, a band under the segments (from 0 to the end of the last segment),
// the coloured segments clockwise from twelve o'clock, and an overload arc from twelve o'clock
// on top. It takes the smaller side of the space it is given; the stroke is side / 18.9 wide
// and its outer edge touches that side.
//
// Plain values, rebuilt for every render; nothing is shared between renders.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/Path.h"
#include "platform/ui/View.h"
#include "widgets/CircleSegment.h"
#include "widgets/FastingCircleState.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The ring itself, without its centre texts.
struct Circle {
    std::vector<CircleSegment> segments;
    double overloadPct = 0;
    ui::Color backCircleColor = ui::Color::clear;
    ui::Color segmentCircleColor = ui::Color::clear;
    ui::Angle segmentOffset = ui::Angle::degrees(1);
    ui::Color overloadCircleColor = ui::Color::red;
    ui::Color backSegmentColor = ui::Color::clear;
};

// Which centre view the ring shows, with its texts.
class CircleSize {
public:
    struct Small {
        std::string valueText;
        std::string subValueText;
    };
    struct Medium {
        std::string title;
        std::string valueText;
        std::string subValueText;
    };
    struct Big {
        std::string title;
        std::string eatenValue;
        std::string leftValue;
        std::string consumedText;
        std::string leftText;
        long long percents = 0;
        std::string percentsText;
    };
    struct BigFasting {
        std::string title;
        FastingCircleState fastingState = FastingCircleState::none;
        std::string fastingDescriptionText;
        std::string fastingRemaningText;
        std::optional<foundation::NSDate> fastingTimerDate;
    };

    CircleSize(Small v) : value_(std::move(v)) {}
    CircleSize(Medium v) : value_(std::move(v)) {}
    CircleSize(Big v) : value_(std::move(v)) {}
    CircleSize(BigFasting v) : value_(std::move(v)) {}

    static CircleSize small(std::string valueText, std::string subValueText) {
        return Small{std::move(valueText), std::move(subValueText)};
    }
    static CircleSize medium(std::string title, std::string valueText, std::string subValueText) {
        return Medium{std::move(title), std::move(valueText), std::move(subValueText)};
    }
    static CircleSize big(std::string title, std::string eatenValue, std::string leftValue,
                          std::string consumedText, std::string leftText, long long percents,
                          std::string percentsText) {
        return Big{std::move(title), std::move(eatenValue), std::move(leftValue), std::move(consumedText),
                   std::move(leftText), percents, std::move(percentsText)};
    }
    static CircleSize bigFasting(std::string title, FastingCircleState fastingState,
                                 std::string fastingDescriptionText, std::string fastingRemaningText,
                                 std::optional<foundation::NSDate> fastingTimerDate) {
        return BigFasting{std::move(title), fastingState, std::move(fastingDescriptionText),
                          std::move(fastingRemaningText), fastingTimerDate};
    }

    const std::variant<Small, Medium, Big, BigFasting>& value() const { return value_; }

    // The centre view for this case.
    ui::View centreView() const;

private:
    std::variant<Small, Medium, Big, BigFasting> value_;
};

// The ring without its centre.
struct BaseCircleView {
    std::vector<CircleSegment> segmentPcts;
    double overloadPct = 0;
    ui::Angle segmentOffset;
    ui::Color backCircleColor = ui::Color::clear;
    ui::Color segmentCircleColor = ui::Color::clear;
    ui::Color overloadCircleColor = ui::Color::red;
    ui::Color backSegmentColor = ui::Color::clear;

    // Sizes of the ring in a space of `size`.
    struct Geometry {
        ui::CGFloat side = 0;
        ui::CGFloat lineWidth = 0;
        ui::CGFloat radius = 0;
        ui::CGPoint center;
    };
    static Geometry geometry(ui::CGSize size);

    ui::View body() const;
    operator ui::View() const { return body(); }
};

struct JuskCircle {
    Circle circle;
    CircleSize size;

    ui::View body() const;
    operator ui::View() const { return body(); }
};
