// Number texts for the host app's screens: a wrapper around one number formatter whose settings
// are changed by each call and then stay changed. Starts with at most one fraction digit, at
// least one integer digit and "." as the decimal separator, in the current locale.
//
// `roundInt` leaves the formatter without fraction digits until `roundWithFractionMaxDigits`
// sets them again; `roundTwoDigit` leaves it with two integer digits until `round` or
// `roundWithIntMinDigits` changes that. The formatter is shared (a strong reference), so a
// caller that swaps it in or reads it out sees the same settings. One thread at a time.
#pragma once

#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSNumberFormatter.h"

#include <memory>
#include <string>
#include <string_view>

class Rounding {
public:
    Rounding();

    // Texts of a number; an absent number gives an empty text.
    std::string round(const foundation::NSNumber& number);
    std::string roundInt(const foundation::NSNumber& number);
    std::string roundTwoDigit(const foundation::NSNumber& number);
    // Sets the minimum integer digits to `digits`, then formats.
    std::string roundWithIntMinDigits(const foundation::NSNumber& number, long digits);
    // Sets the maximum fraction digits to `digits`, then formats.
    std::string roundWithFractionMaxDigits(const foundation::NSNumber& number, long digits);

    // Conversions with the formatter's current settings.
    std::string stringFromNumber(const foundation::NSNumber& number) const;
    // An absent number when the text is not a number in the formatter's form.
    foundation::NSNumber numberFromString(std::string_view text) const;

    const std::shared_ptr<foundation::NSNumberFormatter>& formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<foundation::NSNumberFormatter> formatter) {
        formatter_ = std::move(formatter);
    }

private:
    std::shared_ptr<foundation::NSNumberFormatter> formatter_;
};
