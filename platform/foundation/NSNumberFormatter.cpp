#include "platform/foundation/NSNumberFormatter.h"

#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>

#include <cmath>
#include <memory>

namespace foundation {

namespace {

icu::DecimalFormat::ERoundingMode icuRounding(NSNumberFormatter::RoundingMode mode) {
    using M = NSNumberFormatter::RoundingMode;
    switch (mode) {
        case M::ceiling: return icu::DecimalFormat::kRoundCeiling;
        case M::floor: return icu::DecimalFormat::kRoundFloor;
        case M::down: return icu::DecimalFormat::kRoundDown;
        case M::up: return icu::DecimalFormat::kRoundUp;
        case M::halfDown: return icu::DecimalFormat::kRoundHalfDown;
        case M::halfUp: return icu::DecimalFormat::kRoundHalfUp;
        case M::halfEven: break;
    }
    return icu::DecimalFormat::kRoundHalfEven;
}

std::string toUTF8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

NSNumberFormatter::NSNumberFormatter() : locale_(NSLocale::currentLocale()) {}

void NSNumberFormatter::setNumberStyle(Style style) {
    style_ = style;
    if (style == Style::decimal) {
        minFraction_ = 0;
        maxFraction_ = 3;
        minInteger_ = 1;
        grouping_ = true;
    } else {
        minFraction_ = 0;
        maxFraction_ = 0;
        minInteger_ = 0;
        grouping_ = false;
    }
}

void NSNumberFormatter::setMinimumFractionDigits(int n) {
    minFraction_ = n < 0 ? 0 : n;
    if (maxFraction_ < minFraction_) maxFraction_ = minFraction_;
}

void NSNumberFormatter::setMaximumFractionDigits(int n) {
    maxFraction_ = n < 0 ? 0 : n;
    if (minFraction_ > maxFraction_) minFraction_ = maxFraction_;
}

std::string NSNumberFormatter::decimalSeparator() const {
    return decimalSeparator_ ? *decimalSeparator_ : locale_.decimalSeparator();
}

std::string NSNumberFormatter::groupingSeparator() const {
    return groupingSeparator_ ? *groupingSeparator_ : locale_.groupingSeparator();
}

namespace {

std::unique_ptr<icu::DecimalFormat> makeFormat(const NSNumberFormatter& f) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(f.locale().icuIdentifier().c_str());
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(locale, status);
    if (U_FAILURE(status)) return nullptr;
    symbols->setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol,
                       icu::UnicodeString::fromUTF8(f.decimalSeparator()));
    symbols->setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol,
                       icu::UnicodeString::fromUTF8(f.groupingSeparator()));
    // The pattern only fixes the shape; every limit below is set explicitly.
    auto format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0.###"), symbols.release(), status);
    if (U_FAILURE(status)) return nullptr;
    format->setMinimumIntegerDigits(f.minimumIntegerDigits());
    format->setMinimumFractionDigits(f.minimumFractionDigits());
    format->setMaximumFractionDigits(f.maximumFractionDigits());
    format->setGroupingUsed(f.usesGroupingSeparator());
    format->setGroupingSize(3);
    format->setRoundingMode(icuRounding(f.roundingMode()));
    format->setParseIntegerOnly(false);
    return format;
}

}  // namespace

std::optional<std::string> NSNumberFormatter::stringFromNumber(const NSNumber& number) const {
    if (!number.has_value()) return std::nullopt;
    auto format = makeFormat(*this);
    if (!format) return std::nullopt;
    icu::UnicodeString out;
    if (number.kind() == NSNumber::Kind::real) {
        format->format(number.doubleValue(), out);
    } else {
        format->format(static_cast<int64_t>(number.integerValue()), out);
    }
    return toUTF8(out);
}

NSNumber NSNumberFormatter::numberFromString(std::string_view text) const {
    auto format = makeFormat(*this);
    if (!format || text.empty()) return {};
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::Formattable result;
    icu::ParsePosition pos(0);
    format->parse(input, result, pos);
    // The whole text must be a number, as the platform's formatter requires.
    if (pos.getIndex() != input.length() || pos.getErrorIndex() >= 0) return {};
    UErrorCode status = U_ZERO_ERROR;
    if (result.getType() == icu::Formattable::kLong || result.getType() == icu::Formattable::kInt64) {
        return NSNumber::withInteger(result.getInt64(status));
    }
    double value = result.getDouble(status);
    if (U_FAILURE(status)) return {};
    return NSNumber::withDouble(value);
}

}  // namespace foundation
