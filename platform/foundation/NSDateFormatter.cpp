#include "platform/foundation/NSDateFormatter.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace foundation {

namespace {

std::string toUTF8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUTF8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

}  // namespace

NSDateFormatter::NSDateFormatter() : locale_(NSLocale::currentLocale()), timeZone_(NSTimeZone::defaultTimeZone()) {}

std::string NSDateFormatter::dateFormatFromTemplate(std::string_view dateTemplate, const NSLocale& locale) {
    // A template is a set of fields; separators in it carry no meaning.
    std::string skeleton;
    for (char c : dateTemplate) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) skeleton += c;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.icuIdentifier().c_str()), status));
    if (U_FAILURE(status) || !generator) return std::string(dateTemplate);
    icu::UnicodeString pattern = generator->getBestPattern(fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return std::string(dateTemplate);
    return toUTF8(pattern);
}

void NSDateFormatter::setLocalizedDateFormatFromTemplate(std::string_view dateTemplate) {
    pattern_ = dateFormatFromTemplate(dateTemplate, locale_);
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(fromUTF8(pattern_), icu::Locale(locale_.icuIdentifier().c_str()), status);
    if (U_FAILURE(status)) return {};
    format.adoptTimeZone(icu::TimeZone::createTimeZone(fromUTF8(timeZone_.name())));
    icu::UnicodeString out;
    format.format(date.timeIntervalSince1970() * 1000.0, out);
    return toUTF8(out);
}

}  // namespace foundation
