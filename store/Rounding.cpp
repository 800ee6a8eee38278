#include "store/Rounding.h"

using foundation::NSNumber;
using foundation::NSNumberFormatter;

// Every rounding call first changes one setting of the shared formatter and then formats, so a
// setting stays for later calls. After roundInt, round(2.46) gives "2", not "2.5", because round
// resets only the integer digits.
Rounding::Rounding() : formatter_(std::make_shared<NSNumberFormatter>()) {
    formatter_->setMaximumFractionDigits(1);
    formatter_->setMinimumIntegerDigits(1);
    formatter_->setDecimalSeparator(".");
}

std::string Rounding::round(const NSNumber& number) {
    return roundWithIntMinDigits(number, 1);
}

std::string Rounding::roundInt(const NSNumber& number) {
    return roundWithFractionMaxDigits(number, 0);
}

std::string Rounding::roundTwoDigit(const NSNumber& number) {
    return roundWithIntMinDigits(number, 2);
}

std::string Rounding::roundWithIntMinDigits(const NSNumber& number, long digits) {
    // With no formatter the setting is skipped and the text is empty.
    if (formatter_) formatter_->setMinimumIntegerDigits(static_cast<int>(digits));
    return stringFromNumber(number);
}

std::string Rounding::roundWithFractionMaxDigits(const NSNumber& number, long digits) {
    if (formatter_) formatter_->setMaximumFractionDigits(static_cast<int>(digits));
    return stringFromNumber(number);
}

std::string Rounding::stringFromNumber(const NSNumber& number) const {
    // A missing formatter answers nothing, as a message to nothing would.
    if (!formatter_) return {};
    // A number the formatter cannot write gives an empty text, as a missing formatter does.
    return formatter_->stringFromNumber(number).value_or(std::string());
}

NSNumber Rounding::numberFromString(std::string_view text) const {
    if (!formatter_) return {};
    return formatter_->numberFromString(text);
}
