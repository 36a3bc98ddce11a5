/*
 * Turns a store transaction into tools or gold for the player and guards against crediting it
 * twice. completeTransaction finds the product's index, and credit adds the amount together with a
 * note of the transaction's identifier, then saves. After a successful save the base class
 * completes the transaction, and the note is removed. A transaction delivered again while its note
 * remains is completed without a second credit. When crediting or saving fails, it is left
 * unfinished for a later delivery.
 */
#include "app/shell/WKL_IAP.h"

#include "app/settings/GlobalSettings.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "platform/core/Defaults.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <mutex>

using platform::Log;
using platform::PaymentTransaction;
using platform::PropertyValue;

namespace {

PropertyValue::Array creditedTransactions() {
    return platform::Defaults::standard().arrayForKey(WKL_IAP::kCreditedKey);
}

bool isCredited(const PropertyValue::Array& credited, const std::string& transaction) {
    return std::any_of(credited.begin(), credited.end(), [&](const PropertyValue& value) {
        // The list is read from the defaults, so an entry that is not text is skipped instead of
        // being dereferenced.
        return value.string() && *value.string() == transaction;
    });
}

void storeCredited(PropertyValue::Array credited) {
    auto& defaults = platform::Defaults::standard();
    // An empty list removes the key, so nothing is stored while no credited transaction waits to
    // be finished.
    if (credited.empty())
        defaults.remove(WKL_IAP::kCreditedKey);
    else
        defaults.set(WKL_IAP::kCreditedKey, PropertyValue(std::move(credited)));
}

} // namespace

WKL_IAP* WKL_IAP::sharedHelper() {
    // The queue comes first so that it is still there when the helper goes at the process's end.
    static platform::PaymentQueue& queue = platform::PaymentQueue::defaultQueue();
    static RefPtr<WKL_IAP> instance;
    static std::once_flag once;
    // This runs once, so a failed init is not tried again: later calls return null as well.
    std::call_once(once, [] {
        instance = RefPtr<WKL_IAP>::make();
        if (!instance->init(queue))
            instance.reset();
    });
    return instance.get();
}

bool WKL_IAP::init(platform::PaymentQueue& queue) {
    return initWithProductIdentifiers({kLargeToolbox, kLargeTreasure, kSmallToolBox, kSmallTreasure}, queue);
}

int WKL_IAP::getINappIdFromProdIdentifier(std::optional<std::string_view> identifier) {
    if (!identifier)
        return -1;
    // This order fixes the indexes that amountForIndex and credit rely on: 0 and 2 are tools, 1
    // and 3 are gold. Reordering it alone would credit the wrong amount or currency.
    const std::string_view products[] = {kLargeToolbox, kLargeTreasure, kSmallToolBox, kSmallTreasure};
    for (int index = 0; index < 4; ++index)
        if (*identifier == products[index])
            return index;
    return -1;
}

int WKL_IAP::amountForIndex(int index) {
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    switch (index) {
    case 0:
        return settings->largeToolIAP();
    case 1:
        return settings->largeCoinIAP();
    case 2:
        return settings->smallToolIAP();
    case 3:
        return settings->smallCoinIAP();
    default:
        return 0;
    }
}

void WKL_IAP::completeTransaction(PaymentTransaction* transaction) {
    const std::string& identifier = transaction->transactionIdentifier();
    // Three outcomes go on to be completed below: an unknown product, a transaction credited
    // earlier, and one credited and saved just now. The crediting itself happens inside the last
    // condition of the chain, so the check for an earlier credit has to stand before it.
    const int index = getINappIdFromProdIdentifier(transaction->productIdentifier());
    if (index < 0)
        Log::warning("store: %s is no product of this game; nothing is credited",
                     transaction->productIdentifier().c_str());
    else if (isCredited(creditedTransactions(), identifier))
        Log::info("store: transaction %s was credited before it could be finished; it is finished now",
                  identifier.c_str());
    else if (const Credit credited = credit(index, identifier); credited != Credit::Saved) {
        // Left unfinished: the store delivers it again at the next start. Credited but unsaved, the
        // player has it now, and the note of the transaction reaches the disk with the currency. Not
        // credited at all, a store screen waiting on it must hear of it all the same, or it waits for good.
        if (credited == Credit::Unsaved) {
            post(kProductPurchased, transaction->productIdentifier());
        } else {
            // The failure is reported on a separate object with the same identifiers, so the
            // store's own transaction is not marked as failed.
            auto kept = RefPtr<PaymentTransaction>::make(identifier, transaction->productIdentifier(),
                                                         PaymentTransaction::Failed);
            kept->setError(PaymentTransaction::kErrorUnknown,
                           platform::Localization::localized(kKeptForLaterText));
            post(kProductPurchaseFailed, RefPtr<Ref>(kept.get()));
        }
        return;
    }
    // The note is removed only after this. In the reverse order, a kill in between would leave an
    // unfinished transaction without its note, and the next delivery would credit it again. A kill
    // after this line leaves at worst an entry that is no longer needed.
    IAPHelper::completeTransaction(transaction);
    PropertyValue::Array credited = creditedTransactions();
    // An unknown product was never noted, so there is nothing to remove or save for it.
    if (!isCredited(credited, identifier))
        return;
    std::erase_if(credited, [&](const PropertyValue& value) {
        return value.string() && *value.string() == identifier;
    });
    storeCredited(std::move(credited));
    CloudUserDefaults::synchronize();
}

PilotPlayer* WKL_IAP::player() const {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

WKL_IAP::Credit WKL_IAP::credit(int index, const std::string& transactionIdentifier) {
    PilotPlayer* pilot = player();
    if (!pilot) {
        Log::error("store: no player to credit transaction %s with; it stays for the next start",
                   transactionIdentifier.c_str());
        return Credit::NotCredited;
    }
    const int amount = amountForIndex(index);
    const bool tools = index == 0 || index == 2;
    // The currency and the note of the transaction are one step of the defaults: a synchronize (the save
    // queue's, say) writing the currency without the note would have it credited again after a kill.
    PropertyValue::Array credited = creditedTransactions();
    // The value passed on is the whole list, not just the new entry: with T1 still noted,
    // crediting T2 hands over T1 and T2. Passing T2 alone would lose the note of T1.
    credited.emplace_back(transactionIdentifier);
    PropertyValue::Dictionary note{{kCreditedKey, std::move(credited)}};
    if (!(tools ? pilot->addTool(amount, std::move(note)) : pilot->addGold(amount, std::move(note)))) {
        Log::error("store: transaction %s cannot be credited; it stays for the next start",
                   transactionIdentifier.c_str());
        return Credit::NotCredited;
    }
    // By now the currency and the note are set, only not known to be on disk. That is why a
    // failure here answers Unsaved and not NotCredited: the player is told of the purchase, and if
    // the transaction comes again in this process, its note keeps it from being credited twice.
    if (!CloudUserDefaults::synchronize()) {
        Log::error("store: transaction %s is credited but cannot be saved; it stays for the next start",
                   transactionIdentifier.c_str());
        return Credit::Unsaved;
    }
    Log::info("store: %d %s credited for transaction %s", amount, tools ? "tools" : "gold",
              transactionIdentifier.c_str());
    return Credit::Saved;
}
