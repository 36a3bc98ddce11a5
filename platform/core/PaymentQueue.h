#pragma once

#include "platform/core/MainQueueTasks.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PaymentTransaction.h"
#include "platform/core/PlistFile.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "platform/core/StoreProduct.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The store's payment queue, simulated. A payment goes through its states on the main queue, one frame
// apart: purchasing, then purchased, or failed when WAKELOOP_STORE says "fail" (error 0) or "cancel"
// (error 2, cancelled by the player) or "offline" (error 0). Observers hear each change on the main
// thread. A transaction stays in the queue until the app finishes it: unfinished ones are kept in
// "store.plist" (written atomically) and delivered again to the observers of the next start, so a
// purchase that was paid for is never lost. One the game stopped under while it was purchasing is decided
// at the next start, first thing on the main queue, as a new one would be; each observer hears it once,
// with its outcome. A payment for a product the catalogue does not list fails (the product is not
// available), and so does a purchase whose outcome cannot be written. Every purchase is kept in the store's
// history, and a restore delivers each one again as a restored transaction; it is up to the app what a
// restore grants.
//
// A damaged "store.plist" is moved aside and the queue starts empty, so nothing it held is delivered
// twice; one that cannot be moved aside is never written over.
//
// Transaction identifiers read "wkl-SERIES-N": N counts up in the file, and the series is drawn at random
// whenever the queue starts without one (no file, a file moved aside, or one of an earlier version, whose
// identifiers read "wkl-N"). So an identifier never comes back, even after "store.plist" was lost, and
// what the game noted of a finished transaction never matches a later one.
class PaymentQueue {
public:
    enum class Mode { Succeed, Fail, Cancel, Offline };
    using Transactions = std::vector<RefPtr<PaymentTransaction>>;
    using Observer = std::function<void(PaymentQueue& queue, const Transactions& transactions)>;

    // What "store.plist" holds.
    struct Record {
        std::string transactionIdentifier;
        std::string productIdentifier;
        PaymentTransaction::State state = PaymentTransaction::Purchasing;
        int errorCode = PaymentTransaction::kErrorUnknown;
        std::string errorDescription;
        std::string originalTransactionIdentifier; // restored transactions only
        friend bool operator==(const Record&, const Record&) = default;
    };
    struct StoredState {
        std::int64_t nextTransaction = 1;
        std::vector<Record> pending; // unfinished, in the order they began
        std::vector<Record> history; // purchases, for restores
        std::string series;          // of the identifiers; empty in files of earlier versions
        friend bool operator==(const StoredState&, const StoredState&) = default;
    };

    // "store.plist" in the data folder, selling the bundle's catalogue.
    static PaymentQueue& defaultQueue();
    PaymentQueue(std::string statePath, std::string cataloguePath);
    PaymentQueue(const PaymentQueue&) = delete;
    PaymentQueue& operator=(const PaymentQueue&) = delete;

    // WAKELOOP_STORE: "fail", "cancel", "offline"; unset or empty, purchases succeed. Anything else is
    // logged and succeeds.
    static Mode modeFromEnvironment();

    const std::string& statePath() const { return _statePath; }
    const std::string& cataloguePath() const { return _cataloguePath; }

    // The observer first hears, on the main queue, the transactions left unfinished so far, but for those
    // it has heard of by then.
    [[nodiscard]] NotificationCenter::Subscription addTransactionObserver(Observer observer);

    void addPayment(const StoreProduct& product);
    void restoreCompletedTransactions();
    // Removes a transaction that has its outcome; finishing one still purchasing is refused (logged).
    void finishTransaction(PaymentTransaction* transaction);

    // The unfinished transactions, in the order they began.
    Transactions transactions() const;

    // The file's content, checked; nothing (with the reason) when anything in it is not as written.
    static std::optional<StoredState> parseState(const PropertyValue::Dictionary& content,
                                                 std::string* error);
    static PropertyValue::Dictionary encodeState(const StoredState& state);

private:
    RefPtr<PaymentTransaction> begin(const std::string& productIdentifier, PaymentTransaction::State state,
                                     RefPtr<PaymentTransaction> original = nullptr);
    // Runs the task on the main queue unless this queue is gone by then.
    void onMain(std::function<void()> task);
    // Whether the catalogue lists the product.
    bool sells(const std::string& productIdentifier) const;
    void decide(RefPtr<PaymentTransaction> transaction);
    void deliver(Transactions transactions);
    // With the lock held; true when the file holds the state, or is never written (a file that could not
    // be read and stays in place).
    bool save();

    const std::string _statePath;
    const std::string _cataloguePath;
    mutable std::mutex _mutex;
    NotificationCenter _observers;
    Transactions _pending;
    std::vector<Record> _history;
    std::int64_t _nextTransaction = 1;
    std::string _series;
    bool _writeBlocked = false;
    MainQueueTasks _mainTasks;
};

} // namespace platform
