#pragma once

#include "app/shell/IAPHelper.h"

#include <optional>
#include <string_view>

class PilotPlayer;

// The store helper of the game's four consumables. The index of a product (getINappIdFromProdIdentifier)
// says what it grants: 0 large tools, 1 large gold, 2 small tools, 3 small gold, in the amounts of
// GlobalSettings.
//
// A completed purchase is credited here, whether or not a store screen is open: the player's currency
// grows, the save is written to disk, and only then is "ProductPurchased" posted and the transaction
// finished. A purchase that cannot be saved stays unfinished (the player has it until the game stops), so
// the store delivers it again at the next start. Each credited transaction is noted until it is finished,
// in the same step of the defaults as the currency it credits (no synchronize writes one without the
// other), so a purchase delivered again after a stop between the two is finished without a second credit.
// A note left by a stop after the finish never matches a later purchase: the store never hands out a
// transaction identifier twice. Delivered while no career is loaded, a purchase is credited at a later start:
// it stays unfinished, and "ProductPurchaseFailed" tells a store screen waiting on it so (its transaction a
// failed copy whose error says the purchase is kept).
class WKL_IAP : public IAPHelper {
public:
    // Matched exactly, case included: "LargeToolbox" and "SmallToolBox" differ in their B.
    static constexpr const char* kLargeToolbox = "LargeToolbox";
    static constexpr const char* kLargeTreasure = "LargeTreasure";
    static constexpr const char* kSmallToolBox = "SmallToolBox";
    static constexpr const char* kSmallTreasure = "SmallTreasure";
    // The defaults key of the transactions credited and not yet finished (every profile's).
    static constexpr const char* kCreditedKey = "iapCreditedTransactions";

    // Made on first use on the default payment queue; it lives for the process.
    static WKL_IAP* sharedHelper();
    [[nodiscard]] bool init(platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue());

    // 0 to 3 as above; -1 for nothing or any other text.
    static int getINappIdFromProdIdentifier(std::optional<std::string_view> identifier);
    // The gold (indices 1, 3) or tools (0, 2) the product of the index grants; 0 for any other index.
    static int amountForIndex(int index);

    // What the error of a purchase left for a later start says.
    static constexpr const char* kKeptForLaterText =
        "Your purchase is kept: it will be credited at the next start.";

protected:
    void completeTransaction(platform::PaymentTransaction* transaction) override;
    // The player the purchases are credited to; null while no career is loaded.
    virtual PilotPlayer* player() const;

private:
    enum class Credit { Saved, Unsaved, NotCredited };
    // Credits the product of the index to the player and saves (logged when it cannot).
    Credit credit(int index, const std::string& transactionIdentifier);
};
