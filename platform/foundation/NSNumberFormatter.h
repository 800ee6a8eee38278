// A number formatter with the settings the system uses: style (none or decimal), fraction and
// integer digit limits, rounding mode (half to even unless changed), grouping and the two
// separators, and a locale. Text comes from ICU's decimal formatting, so digits, separators and
// rounding are those of the locale. An object belongs to one thread at a time; settings persist
// between calls.
#pragma once

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNumber.h"

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class NSNumberFormatter {
public:
    enum class Style { none, decimal };
    enum class RoundingMode { ceiling, floor, down, up, halfEven, halfDown, halfUp };

    // The platform defaults: no style, the current locale, half-to-even rounding.
    NSNumberFormatter();

    Style numberStyle() const { return style_; }
    // Changing the style resets the digit limits and grouping to that style's defaults.
    void setNumberStyle(Style style);

    const NSLocale& locale() const { return locale_; }
    void setLocale(NSLocale locale) { locale_ = std::move(locale); }

    int minimumFractionDigits() const { return minFraction_; }
    int maximumFractionDigits() const { return maxFraction_; }
    int minimumIntegerDigits() const { return minInteger_; }
    void setMinimumFractionDigits(int n);
    void setMaximumFractionDigits(int n);
    void setMinimumIntegerDigits(int n) { minInteger_ = n < 0 ? 0 : n; }

    RoundingMode roundingMode() const { return rounding_; }
    void setRoundingMode(RoundingMode mode) { rounding_ = mode; }

    bool usesGroupingSeparator() const { return grouping_; }
    void setUsesGroupingSeparator(bool on) { grouping_ = on; }

    // Separators: the locale's unless set.
    std::string decimalSeparator() const;
    std::string groupingSeparator() const;
    void setDecimalSeparator(std::string s) { decimalSeparator_ = std::move(s); }
    void setGroupingSeparator(std::string s) { groupingSeparator_ = std::move(s); }

    // Nothing for an absent number.
    std::optional<std::string> stringFromNumber(const NSNumber& number) const;
    std::optional<std::string> stringFromDouble(double value) const {
        return stringFromNumber(NSNumber::withDouble(value));
    }
    // An absent number when the text is not a number in this formatter's form.
    NSNumber numberFromString(std::string_view text) const;

private:
    Style style_ = Style::none;
    NSLocale locale_;
    int minFraction_ = 0;
    int maxFraction_ = 0;
    int minInteger_ = 0;
    RoundingMode rounding_ = RoundingMode::halfEven;
    bool grouping_ = false;
    std::optional<std::string> decimalSeparator_;
    std::optional<std::string> groupingSeparator_;
};

}  // namespace foundation
