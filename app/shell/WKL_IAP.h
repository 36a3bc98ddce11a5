#pragma once

#include "app/shell/IAPHelper.h"

#include <optional>
#include <string_view>

// The store helper of the game's four consumables. The index of a product (getINappIdFromProdIdentifier)
// says what it grants: 0 large tools, 1 large gold, 2 small tools, 3 small gold.
class WKL_IAP : public IAPHelper {
public:
    // Matched exactly, case included: "LargeToolbox" and "SmallToolBox" differ in their B.
    static constexpr const char* kLargeToolbox = "LargeToolbox";
    static constexpr const char* kLargeTreasure = "LargeTreasure";
    static constexpr const char* kSmallToolBox = "SmallToolBox";
    static constexpr const char* kSmallTreasure = "SmallTreasure";

    // Made on first use on the default payment queue; it lives for the process.
    static WKL_IAP* sharedHelper();
    [[nodiscard]] bool init(platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue());

    // 0 to 3 as above; -1 for nothing or any other text.
    static int getINappIdFromProdIdentifier(std::optional<std::string_view> identifier);
};
