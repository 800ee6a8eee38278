// Calendar-day arithmetic on dates, in the current calendar and the device's time zone: the
// start, end, noon and day offset of a date's day, and its "Tomorrow, December 15" text. The store's
// fasting queries use the start and end of a day. Pure functions; any thread.
#pragma once

#include "platform/foundation/NSDate.h"

#include <cstdint>
#include <string>

namespace NSDateUtilities {

using foundation::NSDate;

// 00:00:00 of the date's day.
NSDate beginOfDay(const NSDate& date);
// 23:59:00 of the date's day (the minute, not the last second).
NSDate endOfDay(const NSDate& date);
// 00:00:00 of the date's day, as `beginOfDay`.
NSDate dayDate(const NSDate& date);
// 12:00:00 of the date's day.
NSDate exportDate(const NSDate& date);
// Calendar days from today to the date's day (positive for days to come).
int64_t dayOffsetFromNow(const NSDate& date);
// Calendar days from `other`'s day to the date's day.
int64_t dayOffsetFromDate(const NSDate& date, const NSDate& other);
// The day and month in the app's locale, after the app's word for today, tomorrow or yesterday
// when the date falls on one of them: "Tomorrow, December 15".
std::string formattedDayAndMonth(const NSDate& date);

}  // namespace NSDateUtilities
