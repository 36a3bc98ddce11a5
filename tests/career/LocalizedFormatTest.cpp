/*
 * Checks how values are filled into a format text, first through format, which chooses between the
 * stored translation and its English key, then through substitute, which works on the text it is
 * handed. Translations go through the shared Localizable table, while the substitute tests pass
 * text and arguments directly. A translation that does not match still shows English text;
 * arguments that do not match give no result.
 */
#include "career/LocalizedFormat.h"

#include "platform/core/Localization.h"

#include <gtest/gtest.h>

namespace {

using Argument = LocalizedFormat::Argument;

class LocalizedFormatTest : public ::testing::Test {
protected:
    // The localization object is shared across tests, so a table left in place would reach the
    // next one.
    void TearDown() override { platform::Localization::shared().setTable("Localizable", {}); }
};

// Translations come from the bundle, outside the program: one whose conversions are not its English text's
// is never used as a format.
TEST_F(LocalizedFormatTest, ATranslationWithOtherConversionsFallsBackToTheEnglishText) {
    // The key is itself the English text: %.0f takes the one value and %% prints a percent sign,
    // so 20.0 gives "20%".
    const char* key = "Boosts coin gains by %.0f%%.";
    const struct {
        const char* translation;
        const char* shown;
    } cases[] = {
        {"Gagne %.0f%% de pièces en plus.", "Gagne 20% de pièces en plus."},
        {"%s%s%s%n", "Boosts coin gains by 20%."},
        {"Boosts coin gains by %.1f%%.", "Boosts coin gains by 20%."}, // another precision
        {"%.0f%% and %.0f%%", "Boosts coin gains by 20%."},            // one more value
        {"Boosts coin gains.", "Boosts coin gains by 20%."},           // one value fewer
        {"%@ coins", "Boosts coin gains by 20%."},                     // text where a number goes
        {"by 20%", "Boosts coin gains by 20%."},                       // a lone percent sign
        {"%1$.0f%%", "Boosts coin gains by 20%."},                     // positions
        {"%.0f%% %x", "Boosts coin gains by 20%."},
    };
    for (const auto& c : cases) {
        platform::Localization::shared().setTable("Localizable", {{key, c.translation}});
        EXPECT_EQ(LocalizedFormat::format(key, {20.0}), c.shown) << c.translation;
    }
}

TEST_F(LocalizedFormatTest, TextsTakeTheirValues) {
    // 0.5f and 1.5f are exact in binary; 0.4f widens to slightly more than 0.4, which one decimal
    // still prints as 0.4.
    const struct {
        const char* text;
        std::vector<Argument> arguments;
        const char* result;
    } cases[] = {
        {"%@%@damage", {std::string("Increase"), std::string(", ")}, "Increase, damage"},
        {"%@%@Speed +%.1f  ", {std::string("A  "), std::string("\n"), double(0.5f)}, "A  \nSpeed +0.5  "},
        {"Repairs %.1f%% every second.", {double(1.5f)}, "Repairs 1.5% every second."},
        {"%.0f", {12.5}, "12"}, // rounded as printf rounds: to even
        {"%.0f", {13.5}, "14"},
        {"%.1f", {double(0.4f)}, "0.4"},
        {"Best: %.2f s", {12.25}, "Best: 12.25 s"},
        {"%.2f s", {0.0}, "0.00 s"},
        {"%d laps", {3}, "3 laps"},
        {"100%%", {}, "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalizedFormat::substitute(c.text, c.arguments), c.result) << c.text;
}

TEST_F(LocalizedFormatTest, ArgumentsThatDoNotFitGiveNothing) {
    const std::vector<Argument> number{1.0};
    // A double is not converted to suit %d: the kind of the argument has to match the conversion.
    EXPECT_FALSE(LocalizedFormat::substitute("%d", number));
    EXPECT_FALSE(LocalizedFormat::substitute("%@", number));
    // A value left over is refused just as a missing one is, so the counts must agree exactly.
    EXPECT_FALSE(LocalizedFormat::substitute("no value", number));
    EXPECT_FALSE(LocalizedFormat::substitute("%.0f %.0f", number));
    // The argument is a fitting number here; the precision of three decimals is what is refused.
    EXPECT_FALSE(LocalizedFormat::substitute("%.3f", number));
    EXPECT_FALSE(LocalizedFormat::substitute("trailing %", {}));
}

} // namespace
