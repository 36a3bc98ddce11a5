/*
 * Pins the index WKL_IAP gives each product identifier, and the -1 for one it does not know.
 */
#include "app/shell/WKL_IAP.h"

#include <gtest/gtest.h>

namespace {

// Case counts: "SmallToolBox" is 2, "SmallToolbox" is -1.
TEST(WKL_IAPTest, ProductIndexesMatchTheIdentifierExactly) {
    const std::pair<std::optional<std::string_view>, int> cases[] = {
        {"LargeToolbox", 0},  {"LargeTreasure", 1}, {"SmallToolBox", 2},  {"SmallTreasure", 3},
        {"smalltoolbox", -1}, {"SmallToolbox", -1}, {"LargeToolBox", -1}, {"", -1},
        {std::nullopt, -1},
    };
    for (const auto& [identifier, index] : cases)
        EXPECT_EQ(WKL_IAP::getINappIdFromProdIdentifier(identifier), index) << identifier.value_or("nil");
}

} // namespace
