/*
 * Builds the fasting and water texts, view states, circle states and fractions that the widgets
 * show from an optional day snapshot. Most public builders start with `fastOf` or a snapshot
 * check, return an empty or none result when data is absent, and otherwise sort the fast into a
 * phase with `phaseOf`. Localized words come from `localizedString`, and the numbers, percent
 * signs and duration words follow the app language through `appLocale`. The big fasting state
 * reuses `fastTimeOfDayText`, `fastingDurationText` and `percentText`, so any change to those also
 * changes its lines.
 */
#include "widgets/WidgetTextBuilders.h"

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateComponentsFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSStringLocalized.h"
#include "widgetdata/DateHelpers.h"
#include "widgetdata/LocalizationManager.h"
#include "widgetdata/MeasurementManager.h"
#include "widgetdata/Nutrients.h"

#include <algorithm>
#include <cmath>
#include <limits>

using foundation::NSDate;

namespace {

enum class Phase { fasting, ended, feeding };

// `isFeeding` is tested first, so a fast with both flags set counts as feeding, not ended.
Phase phaseOf(const FastingData& f) {
    if (f.isFeeding) return Phase::feeding;
    if (f.isEnded) return Phase::ended;
    return Phase::fasting;
}

NSDate referenceTime(const FourCirclesWidgetData& s) { return s.date ? *s.date : NSDate::now(); }

// The comparison is `>=`, so a reference time exactly at the end date already counts as extra
// time.
bool hasPassedEnd(const FourCirclesWidgetData& s, const FastingData& f) { return referenceTime(s) >= f.endDate; }

// Returns null when the snapshot or its fasting data is absent; otherwise it points into the
// snapshot and is valid only while that snapshot lives.
const FastingData* fastOf(const OptionalSnapshot& s) {
    return s && s->fastingData ? &*s->fastingData : nullptr;
}

// Built from the app's chosen language code, so formatting follows the in-app language rather than
// the device's.
foundation::NSLocale appLocale() {
    return foundation::NSLocale::localeWithLocaleIdentifier(LocalizationManager::shared().currentLanguageCode());
}

// Concatenates the parts without inserting anything, so callers pass their own blanks and
// newlines.
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out += p;
    return out;
}

// A value from stored numbers turned into a whole number; out-of-range or non-finite values are
// held at the range's ends (0 for not-a-number) rather than left undefined.
int64_t clampedTrunc(double v) {
    if (std::isnan(v)) return 0;
    // This bound is 2^63 as a double, one past the largest int64; casting a value at or above it
    // would be undefined behaviour, so it is clamped instead. Values in range truncate toward
    // zero: 2.9 gives 2 and -2.9 gives -2.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The "hours count" (or "short hours count") plural of the goal in the app locale.
std::string goalText(const FastingData& f, const char* key) {
    // The goal is cast to a whole number before formatting, so a goal of 16.5 hours shows as 16.
    return foundation::stringWithFormat(localizedString(key, std::string("StringPlurals")), appLocale(),
                                        static_cast<int64_t>(f.goal));
}

// The number and its unit word come from one place, so the word follows the number as shown.
std::string waterAmountText(const FourCirclesWidgetData& s, double v, bool shortUnit) {
    std::string number = MeasurementManager::amountText(v);
    long unit = static_cast<long>(s.settings.waterUnit);
    std::string unitText = shortUnit ? MeasurementManager::shortWaterText(unit, v) : MeasurementManager::waterText(unit, v);
    return foundation::stringWithFormat("%@ %@", number, unitText);
}

}  // namespace

std::string fastingDurationText(const NSDate& from, const NSDate& to) {
    foundation::NSDateComponentsFormatter formatter;
    formatter.setCalendar(foundation::NSCalendar::currentCalendar());
    formatter.setLocale(appLocale());
    formatter.setAllowedUnits(foundation::NSCalendarUnitDay | foundation::NSCalendarUnitHour |
                              foundation::NSCalendarUnitMinute);
    formatter.setUnitsStyle(foundation::NSDateComponentsFormatter::UnitsStyle::abbreviated);
    // A formatter failure becomes an empty string, which then has no digit runs and passes through
    // unchanged.
    std::string text = formatter.stringFromDate(from, to).value_or("");
    // A duration of one or two units ("16 h 40 min") is short enough for any row it is shown in:
    // it stays on one line, a longer row breaking before it rather than between its units.
    // Three units ("2 d 13 h 8 min") may still break between them.
    size_t numbers = 0;
    // Counts the runs of digits, one for each unit shown: "16 h 40 min" has the runs "16" and
    // "40", so `numbers` is 2.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (digit && (i == 0 || !(text[i - 1] >= '0' && text[i - 1] <= '9'))) ++numbers;
    }
    if (numbers <= 2) {
        std::string joined;
        // Only ASCII blanks are replaced, each with the UTF-8 bytes of U+00A0, a no-break space.
        for (char c : text) joined += c == ' ' ? std::string("\u00A0") : std::string(1, c);
        text = std::move(joined);
    }
    return text;
}

FastingSmallViewState fastingSmallViewState(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    if (!f) {
        return {FastingSmallViewState::None{localizedString("fasting.widgets14.label.no.fasts"),
                                            localizedString("fasting.widget.label.startTrackFast")}};
    }
    switch (phaseOf(*f)) {
    case Phase::ended:
        // The ended state carries the end date, which the view counts from, and puts the previous
        // fast's duration on its own line beneath the label.
        return {FastingSmallViewState::Ended{
            localizedString("fasting.widgets14.label.headline.sinceLastFast"), f->endDate,
            join({localizedString("fasting.widgets14.label.previousFast"), "\n",
                  fastingDurationText(f->startDate, f->endDate)})}};
    case Phase::fasting:
    case Phase::feeding: {
        std::string elapsed = localizedString("fasting.widget.label.elapsed");
        std::string remaining = localizedString(hasPassedEnd(*snapshot, *f) ? "fasting.widget.label.extraTime"
                                                                            : "fasting.widget.label.remaining");
        // The date given for the remaining time is one second after the end date, in both the
        // small and the big state.
        NSDate remainingDate = f->endDate.dateByAddingTimeInterval(1);
        if (phaseOf(*f) == Phase::feeding) {
            return {FastingSmallViewState::Feeding{elapsed, f->startDate, remaining, remainingDate, f->percent}};
        }
        return {FastingSmallViewState::Fasting{elapsed, f->startDate, remaining, remainingDate, f->percent}};
    }
    }
    return {};
}

FastingBigViewState fastingBigViewState(const NSDate& entryDate, const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    if (!f) {
        return {FastingBigViewState::None{localizedString("fasting.widgets14.label.no.fasts"),
                                          localizedString("fasting.widget.label.startTrackFast"),
                                          localizedString("fasting.widget.button.startAFast")}};
    }
    if (phaseOf(*f) == Phase::ended) {
        FastingBigViewState::Ended e;
        e.lastFastStartedText = join({localizedString("fasting.last.started.title"), " ",
                                      fastTimeOfDayText(f->startDate, entryDate, f->startOffset)});
        e.lastFastEndedText = join({localizedString("fasting.widget.label.ended"), " ",
                                    fastTimeOfDayText(f->endDate, entryDate, f->endOffset)});
        // The time since the fast ended is measured from the device clock, not from the snapshot's
        // date or `entryDate`.
        NSDate now = NSDate::now();
        // Whole hours since the end, truncated toward zero. For example, 47.9 hours gives 47 and a
        // live timer, while 48.0 gives 48 and fixed text. An end in the future gives a negative
        // count, which also takes the timer branch.
        int64_t hours = clampedTrunc(now.timeIntervalSinceDate(f->endDate) / 3600.0);
        if (hours >= 48) {
            e.sinceLastFastText =
                join({localizedString("fasting.widget.label.elapsed"), " ", fastingDurationText(f->endDate, now)});
        } else {
            // The label alone: the view puts the one blank between it and the timer.
            e.sinceLastFastText = localizedString("fasting.widget.label.elapsed");
            e.sinceLastFastDate = f->endDate;
        }
        e.lastFastDurationText = join({localizedString("fasting.widgets14.label.previousFast"), " ",
                                       fastingDurationText(f->startDate, f->endDate)});
        e.linkText = localizedString("fasting.widget.button.startAFast");
        return {e};
    }

    bool feeding = phaseOf(*f) == Phase::feeding;
    // Both plural forms are built from the same goal: the full one goes in the title and the short
    // one in the percent line.
    std::string goal = goalText(*f, "hours count");
    std::string shortGoal = goalText(*f, "short hours count");
    std::string title = join({localizedString("fasting.widget.label.now"), " ",
                              localizedString(feeding ? "fasting.widget.label.feeding" : "fasting.widget.title"), " ",
                              goal});
    std::string remaining = localizedString(hasPassedEnd(*snapshot, *f) ? "fasting.widget.label.extraTime"
                                                                        : "fasting.widget.label.remaining");
    NSDate remainingDate = f->endDate.dateByAddingTimeInterval(1);
    std::string elapsed = localizedString("fasting.widget.label.elapsed");
    // Rounds up to a whole percent, so an `absolutePercent` of 0.421 gives 42.1 and then 43.
    int64_t percent = clampedTrunc(std::ceil(f->absolutePercent * 100));
    std::string percentLine =
        join({percentText(percent), " ", localizedString("fasting.widget.label.suffixOF"), " ", shortGoal, " ",
              localizedString(feeding ? "fasting.widgets14.label.feedingWindow" : "fasting.widgets14.label.fast")});
    // A feeding window offers to start a fast, while a running fast offers to end it.
    if (feeding) {
        return {FastingBigViewState::Feeding{title, remaining, remainingDate, f->percent, elapsed, f->startDate,
                                             percentLine, localizedString("fasting.widget.button.startAFast")}};
    }
    return {FastingBigViewState::Fasting{title, remaining, remainingDate, f->percent, elapsed, f->startDate,
                                         percentLine, localizedString("fasting.widget.button.endFast")}};
}

std::string fastTimeOfDayText(const NSDate& date, const NSDate& reference, float storedOffsetHours) {
    // Compared with the device zone's offset at the date, as the shift below does, so that a fast
    // recorded in the device zone before a daylight-saving change still counts as recorded here.
    float deviceThen = deviceGMTOffsetHours(date);
    // A stored offset equal to the device offset at that date is passed as 0.
    std::string day =
        Date::relativeDayText(date, storedOffsetHours == deviceThen ? 0.0f : storedOffsetHours, reference);
    // The time gets a GMT offset only when shifting the date to the stored offset changes it.
    std::string time = shiftedToGMTOffset(date, storedOffsetHours) == date
                           ? timeText(date)
                           : timeTextWithGMTOffset(date, storedOffsetHours);
    // The day and the time, joined the way the language joins them (a comma and a blank in most).
    return foundation::stringWithFormat(localizedString("%@, %@"), appLocale(), day, time);
}

FastingCircleState fastingLineState(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    // The state is none when the fast widget is switched off in settings, even if fasting data is
    // present.
    if (!f || !snapshot->settings.isFastingWidgetOn) return FastingCircleState::none;
    // Unlike `fastingCircleState`, an ended fast is not treated separately here; it counts as
    // fasting.
    return f->isFeeding ? FastingCircleState::feeding : FastingCircleState::fasting;
}

FastingCircleState fastingCircleState(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    if (!f || !snapshot->settings.isFastingWidgetOn) return FastingCircleState::none;
    if (f->isFeeding) return FastingCircleState::feeding;
    if (!f->isEnded) return FastingCircleState::fasting;
    return FastingCircleState::none;
}

double fastingPercent(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    // Unlike the circle states, this does not check whether the fasting widget is switched on.
    return f ? f->percent : 0;
}

std::string fastingLineDescribeText(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    if (!f) return {};
    if (phaseOf(*f) == Phase::ended) return localizedString("fasting.widgets14.label.sinceLastFast");
    return localizedString(hasPassedEnd(*snapshot, *f) ? "fasting.widgets14.label.extraTime"
                                                       : "fasting.widgets14.label.remaining");
}

std::string fastingGoalHoursText(const OptionalSnapshot& snapshot) {
    const FastingData* f = fastOf(snapshot);
    // A goal below one hour, such as 0.5, gives an empty text rather than a plural of 0.
    if (!f || f->goal < 1) return {};
    return goalText(*f, "hours count");
}

std::string percentOfEnergySuffix(const OptionalSnapshot& snapshot, NutrientType type) {
    // Nutrients that have no share of energy get no suffix.
    if (!snapshot || !nutrientRow(type).shareOfEnergy) return {};
    return " " + localizedString(snapshot->settings.energyUnit == EnergyUnit::kJ ? "ofEnergy" : "ofCalories");
}

std::string percentText(int64_t percent) {
    // `std::to_string` adds no digit grouping; only the sign's side follows the locale.
    const std::string number = std::to_string(percent);
    return appLocale().percentSignPrecedesNumber() ? "%" + number : number + "%";
}

std::string waterLeftValueText(const OptionalSnapshot& snapshot, bool shortUnit) {
    if (!snapshot) return {};
    // The absolute value is used so that an amount over the goal still reads positive. For
    // example, a left of -250 shows as 250, which `waterDescribeText` labels "over".
    double v = snapshot->waterData ? std::fabs(snapshot->waterData->left) : 0;
    return waterAmountText(*snapshot, v, shortUnit);
}

std::string waterConsumedValueText(const OptionalSnapshot& snapshot, bool shortUnit) {
    if (!snapshot) return {};
    // The amount drunk is goal minus left, so a goal of 2000 with -250 left gives 2250.
    double v = snapshot->waterData ? snapshot->waterData->goal - snapshot->waterData->left : 0;
    return waterAmountText(*snapshot, v, shortUnit);
}

std::string waterDescribeText(const OptionalSnapshot& snapshot) {
    if (!snapshot) return {};
    bool over = snapshot->waterData && snapshot->waterData->left < 0;
    return localizedString(over ? "over" : "left");
}

int64_t waterConsumedPercent(const OptionalSnapshot& snapshot) {
    // The zero-goal guard keeps the division below from running with a goal of 0.
    if (!snapshot || !snapshot->waterData || snapshot->waterData->goal == 0) return 0;
    const WaterData& w = *snapshot->waterData;
    // For example, a goal of 2000 with 500 left gives 1500 / 2000 * 100 = 75. Drinking past the
    // goal gives more than 100.
    return clampedTrunc(std::fabs((w.goal - w.left) / w.goal * 100));
}

double waterFillFraction(const OptionalSnapshot& snapshot) {
    if (!snapshot || !snapshot->waterData || snapshot->waterData->goal == 0) return 0;
    const WaterData& w = *snapshot->waterData;
    // For example, a goal of 2000 with -500 left gives 1.25, which is capped to 1.
    return std::min((w.goal - w.left) / w.goal, 1.0);
}

std::string waterConsumedTitle(const OptionalSnapshot& snapshot) {
    if (snapshot && snapshot->settings.waterUnit == WaterUnit::cup) {
        // The word follows the number of cups the widget shows beside it ("1 стакан выпит", but
        // "1,4 стакана выпито"), not that number rounded.
        double drunk = snapshot->waterData ? snapshot->waterData->goal - snapshot->waterData->left : 0;
        // The plural is chosen by `shownAmount(drunk)`, the same value the amount text displays.
        return localizedCountString("cupsConsumed", MeasurementManager::shownAmount(drunk));
    }
    return localizedString("waterConsumed");
}
