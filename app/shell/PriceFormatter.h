#pragma once

#include <string>
#include <string_view>

// Prices as the store's locales write them: the currency symbol before or after the amount, the decimal
// mark, the thousands separator and the number of digits of the currency. It knows the locales the store
// catalogue uses; any other locale gets the amount with two digits and the code "USD" after it.
//
//     PriceFormatter::format("en_US", 0.99);   // "$0.99"
//     PriceFormatter::format("fr_FR", 1234.5); // "1 234,50 €"
//     PriceFormatter::format("ja_JP", 120);    // "¥120"
class PriceFormatter {
public:
    // The locale as "ll_CC", "ll-CC" or with an encoding or "@" suffix ("en_US.UTF-8"). Amounts are
    // rounded half to even at the currency's digits; one that is not finite or too large to be a price
    // gives "".
    static std::string format(std::string_view locale, double amount);
};
