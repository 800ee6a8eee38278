/*
 * Checks the date formatters against fixed instants. NSDateFormatter turns a skeleton template
 * into each locale's own pattern and renders it in a chosen zone. NSDateComponentsFormatter
 * renders the span between two dates as abbreviated days, hours and minutes for each locale. The
 * format helper builds a new formatter on each call, so no setting carries over from one case to
 * the next.
 */
#include "platform/foundation/NSDateComponentsFormatter.h"
#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

using foundation::NSCalendar;
using foundation::NSDate;
using foundation::NSDateComponentsFormatter;
using foundation::NSDateFormatter;
using foundation::NSLocale;
using foundation::NSTimeZone;

namespace {

NSDate at(const char* iso) { return *NSDate::fromISO8601(iso); }

// The zone defaults to UTC, so the expected wall-clock time matches the time in the ISO text.
std::string format(const char* locale, const char* dateTemplate, const NSDate& date, const char* zone = "UTC") {
    NSDateFormatter f;
    f.setLocale(NSLocale::localeWithLocaleIdentifier(locale));
    f.setTimeZone(*NSTimeZone::timeZoneWithName(zone));
    f.setLocalizedDateFormatFromTemplate(dateTemplate);
    return f.stringFromDate(date);
}

}  // namespace

TEST(NSDateFormatter, TemplatesFollowEachLocale) {
    const NSDate date = at("2026-12-14T15:07:00Z");
    struct Case { const char* locale; const char* tmpl; const char* text; };
    // "jj" asks for the locale's preferred hour cycle: en gives 12-hour time with a narrow
    // no-break space before PM (15:07 reads "3:07 PM"), while de, ru and en_GB give 24-hour time.
    const Case cases[] = {
        {"en", "MMMMd", "December 14"},   {"de", "MMMMd", "14. Dezember"}, {"ru", "MMMMd", "14 декабря"},
        {"fr", "MMMMd", "14 décembre"},   {"pl", "MMMMd", "14 grudnia"},   {"zh-Hans", "MMMMd", "12月14日"},
        {"en", "jj:mm", "3:07\u202fPM"},  {"de", "jj:mm", "15:07"},        {"ru", "jj:mm", "15:07"},
        {"en_GB", "jj:mm", "15:07"},      {"es-MX", "MMMMd", "14 de diciembre"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.locale, c.tmpl, date), c.text) << c.locale << " " << c.tmpl;
    // The resolved pattern can be read back: for de, "jj" becomes "HH".
    EXPECT_EQ(NSDateFormatter::dateFormatFromTemplate("jj:mm", NSLocale::localeWithLocaleIdentifier("de")), "HH:mm");
}

TEST(NSDateFormatter, TimeZoneDecidesTheWallClock) {
    const NSDate date = at("2026-12-14T23:30:00Z");
    EXPECT_EQ(format("de", "jj:mm", date, "UTC"), "23:30");
    // Asia/Kolkata is UTC+5:30, so 23:30 UTC becomes 05:00, which also moves the day to 15
    // December.
    EXPECT_EQ(format("de", "jj:mm", date, "Asia/Kolkata"), "05:00");
    EXPECT_EQ(format("de", "MMMMd", date, "Asia/Kolkata"), "15. Dezember");
    NSDateFormatter f;
    f.setLocale(NSLocale::localeWithLocaleIdentifier("de"));
    // A fixed offset of −3:30, which is −12600 seconds: 23:30 − 3:30 gives 20:00. setDateFormat
    // takes the pattern as written, with no template step.
    f.setTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(-(3 * 3600 + 1800)));
    f.setDateFormat("HH:mm");
    EXPECT_EQ(f.stringFromDate(date), "20:00");
}

TEST(NSDateComponentsFormatter, AbbreviatedDaysHoursMinutes) {
    const NSDate start = at("2026-12-14T08:00:00Z");
    NSDateComponentsFormatter f;
    // UTC has no daylight-saving shifts, so every day in the span is 86400 seconds.
    f.setCalendar(NSCalendar(NSTimeZone::utc()));
    struct Case { const char* locale; double seconds; const char* text; };
    // Leftover seconds are dropped, not rounded: 30 min 59 s shows as "30m". A span under a minute
    // shows "0m", so some unit is always printed.
    const Case cases[] = {
        {"en", 2 * 86400 + 5 * 3600 + 30 * 60 + 59, "2d 5h 30m"},
        {"en", 2 * 86400 + 30 * 60, "2d 30m"},  // a zero unit in between is left out
        {"en", 48 * 3600, "2d"},
        {"en", 59, "0m"},
        {"en", 3 * 3600 + 5 * 60, "3h 5m"},
    };
    for (const Case& c : cases) {
        f.setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        EXPECT_EQ(f.stringFromDate(start, start.dateByAddingTimeInterval(c.seconds)), c.text) << c.seconds;
    }
    // A number keeps its unit (a no-break space), so a text breaks only between units; Turkish
    // takes its short forms, whose narrow letters would read as seconds and days.
    const struct {
        const char* locale;
        const char* text;
    } spaced[] = {
        {"de", "2\u00A0T, 5\u00A0Std. und 7\u00A0Min."},
        {"ru", "2\u00A0д. 5\u00A0ч 7\u00A0мин"},
        {"tr", "2\u00A0gün 5\u00A0sa. 7\u00A0dk."},
    };
    for (const auto& c : spaced) {
        f.setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        EXPECT_EQ(f.stringFromDate(start, start.dateByAddingTimeInterval(2 * 86400 + 5 * 3600 + 7 * 60)), c.text)
            << c.locale;
    }
    // With no allowed units there is nothing to print, and the result is an empty optional rather
    // than an empty string.
    f.setAllowedUnits(0);
    EXPECT_EQ(f.stringFromDate(start, start), std::nullopt);
}
