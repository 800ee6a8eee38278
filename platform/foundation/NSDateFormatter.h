// Date texts in a locale and time zone: from an explicit pattern ("HH:mm") or from a template
// ("MMMMd", "jj:mm") turned into the locale's own pattern by ICU's pattern generator (the
// fields of the template in the order and with the punctuation and hour cycle the locale uses).
// An object belongs to one thread at a time.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"

#include <string>
#include <string_view>

namespace foundation {

class NSDateFormatter {
public:
    // The current locale, the device's time zone, no pattern.
    NSDateFormatter();

    const NSLocale& locale() const { return locale_; }
    void setLocale(NSLocale locale) { locale_ = std::move(locale); }
    const NSTimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(NSTimeZone zone) { timeZone_ = std::move(zone); }

    const std::string& dateFormat() const { return pattern_; }
    void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }
    // Sets the pattern that the formatter's locale uses for the template.
    void setLocalizedDateFormatFromTemplate(std::string_view dateTemplate);
    // The locale's pattern for a template; the template itself when ICU has none.
    static std::string dateFormatFromTemplate(std::string_view dateTemplate, const NSLocale& locale);

    std::string stringFromDate(const NSDate& date) const;

private:
    NSLocale locale_;
    NSTimeZone timeZone_;
    std::string pattern_;
};

}  // namespace foundation
