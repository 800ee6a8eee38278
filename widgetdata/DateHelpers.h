// Calendar days and the texts of a fast's boundary dates: the start of a day and the next day
// (every reload at midnight rests on them), a relative day word or month-and-day text, a time
// of day in the app language's clock, and a time read in the time zone where a fast was
// recorded. Device calendar and zone unless stated; stateless, any thread.
#pragma once

#include "platform/foundation/NSDate.h"

#include <string>

namespace Date {

// The first moment of the date's calendar day (the date itself when the calendar cannot say).
foundation::NSDate startOfDay(const foundation::NSDate& date);
// One calendar day later (the present moment when the calendar cannot say).
foundation::NSDate nextDay(const foundation::NSDate& date);
// "today", "tomorrow" or "yesterday" in the app language, else the month-and-day text. With an
// offset, the day words are judged in the zone of the offset's whole hours and `reference` is
// not used; without one, a reference that is not today always gives the month-and-day text.
std::string relativeDayText(const foundation::NSDate& date, float offsetHours, const foundation::NSDate& reference);

}  // namespace Date

// The month and day as the app language writes it ("December 14", "14. Dezember").
std::string monthAndDayText(const foundation::NSDate& date);
// Hours and minutes in the app language's hour cycle ("3:07 PM", "15:07").
std::string timeText(const foundation::NSDate& date);
// The device's offset from GMT in hours as the host app records it with fasts: whole hours plus
// the minutes as a positive fraction (+5:30 is 5.5, -3:30 is -2.5). Single precision. At the
// present moment, or at a given date (the offset the device zone had or will have then).
float deviceGMTOffsetHours();
float deviceGMTOffsetHours(const foundation::NSDate& at);
// The date moved so that, shown in the device's zone, it reads the wall clock of the zone
// `offsetHours` from GMT; unchanged when that offset is the device zone's at the date (so a
// fast recorded before a daylight-saving change keeps its plain time after it).
foundation::NSDate shiftedToGMTOffset(const foundation::NSDate& date, float offsetHours);
// `timeText` of the shifted date, then " GMT", "+" for offsets from 0 up, and the whole hours.
std::string timeTextWithGMTOffset(const foundation::NSDate& date, float offsetHours);
