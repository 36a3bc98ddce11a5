/*
 * Turns an amount into price text with a style table and integer arithmetic. The locale is reduced
 * to a key that picks the style. The amount is rounded once to a whole count of the currency's
 * smallest units, and digits, decimals and sign all come from that count, so 0.999 carries into
 * "1.00".
 */
#include "app/shell/PriceFormatter.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace {

struct CurrencyStyle {
    const char* locale;
    const char* symbol;
    bool symbolFirst;
    const char* decimalMark;
    const char* groupSeparator;
    // Either 0 or 2: format() scales by 100 and writes two decimals for anything but 0.
    int digits;
};

// The symbol goes straight before the amount, or after it with a space.
constexpr CurrencyStyle kStyles[] = {
    {"en_US", "$", true, ".", ",", 2},
    {"en_GB", "\u00A3", true, ".", ",", 2},
    {"fr_FR", "\u20AC", false, ",", " ", 2},
    {"ja_JP", "\u00A5", true, ".", ",", 0},
};
constexpr CurrencyStyle kFallback = {"", "USD", false, ".", "", 2};

std::string normalise(std::string_view locale) {
    const std::size_t end = locale.find_first_of(".@");
    std::string out(locale.substr(0, end));
    for (char& c : out)
        if (c == '-')
            c = '_';
    return out;
}

// The match is exact and case-sensitive after normalising: "en-US.UTF-8" finds "en_US", while a
// bare "en" gets the fallback.
const CurrencyStyle& styleFor(std::string_view locale) {
    const std::string name = normalise(locale);
    for (const CurrencyStyle& style : kStyles)
        if (name == style.locale)
            return style;
    return kFallback;
}

std::string groupedDigits(std::uint64_t whole, const char* separator) {
    std::string digits = std::to_string(whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: 1234567 breaks before
        // the 2 and the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace

std::string PriceFormatter::format(std::string_view locale, double amount) {
    // Beyond this a double no longer holds every cent.
    constexpr double kLargest = 1e13;
    if (!std::isfinite(amount) || std::fabs(amount) >= kLargest)
        return "";
    const CurrencyStyle& style = styleFor(locale);
    const std::uint64_t scale = style.digits == 0 ? 1 : 100;
    // Half to even, as the platform's currency formatter rounds; nearbyint follows the rounding mode.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // In US dollars 0.125 becomes 12.5 and rounds to 12, while 0.375 becomes 37.5 and rounds to
    // 38.
    const double units = std::nearbyint(std::fabs(amount) * static_cast<double>(scale));
    // The rounding mode outlives this call, so the caller's is put back.
    std::fesetround(mode);
    const auto total = static_cast<std::uint64_t>(units);

    std::string number = groupedDigits(total / scale, style.groupSeparator);
    if (style.digits > 0) {
        const std::uint64_t cents = total % scale;
        number += style.decimalMark;
        number += static_cast<char>('0' + cents / 10);
        number += static_cast<char>('0' + cents % 10);
    }
    // Tested after rounding, so that -0.004 gives "$0.00" without a minus.
    const std::string sign = amount < 0 && total > 0 ? "-" : "";
    if (style.symbolFirst)
        return sign + style.symbol + number;
    return sign + number + " " + style.symbol;
}
