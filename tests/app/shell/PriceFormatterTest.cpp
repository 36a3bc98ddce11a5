/*
 * Checks the text PriceFormatter::format gives for a locale name and an amount, and that amounts
 * unfit for a price give an empty text.
 */
#include "app/shell/PriceFormatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PriceFormatterTest, LocalesByAmounts) {
    struct Case {
        const char* locale;
        double amount;
        const char* text;
    };
    // Ties go to the even digit: 0.125 gives 0.12 and 99.5 yen gives 100. An unlisted or empty
    // locale gets a plain number with USD, and an encoding or currency suffix changes nothing.
    const Case cases[] = {
        {"en_US", 0.99, "$0.99"},
        {"en_US", 4.99, "$4.99"},
        {"en_US", 1234.5, "$1,234.50"},
        {"en_US", 0, "$0.00"},
        {"en_US", 0.125, "$0.12"},
        {"en_US", 0.135, "$0.14"},
        {"en_US", -0.99, "-$0.99"},
        {"en_GB", 0.99, "\u00A30.99"},
        {"en_GB", 2999, "\u00A32,999.00"},
        {"fr_FR", 0.99, "0,99 \u20AC"},
        {"fr_FR", 1234.5, "1 234,50 \u20AC"},
        {"ja_JP", 120, "\u00A5120"},
        {"ja_JP", 1200, "\u00A51,200"},
        {"ja_JP", 99.5, "\u00A5100"},
        {"de_DE", 0.99, "0.99 USD"},
        {"", 1234.5, "1234.50 USD"},
        {"en-US", 0.99, "$0.99"},
        {"en_US.UTF-8", 0.99, "$0.99"},
        {"fr_FR@currency=EUR", 1, "1,00 \u20AC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceFormatter::format(c.locale, c.amount), c.text) << c.locale << " " << c.amount;
}

TEST(PriceFormatterTest, AmountsThatAreNoPriceGiveNothing) {
    // 1e300 is finite, so refusing only NaN and the infinities would not be enough.
    for (double amount : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300})
        EXPECT_EQ(PriceFormatter::format("en_US", amount), "") << amount;
}

} // namespace
