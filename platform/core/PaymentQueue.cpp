/*
 * Simulates a store: payments and restores become transactions that stay pending until they are
 * finished, and WAKELOOP_STORE picks how a purchase ends. begin() records a transaction in the
 * state file, main-queue tasks announce it, decide() settles a purchase and deliver() posts the
 * changes to the observers. The pending list, purchase history and counter are guarded by _mutex
 * and written together by save(), so the next start can pick up unfinished work. Delivery happens
 * outside that lock because observers may call back, for example to finish a transaction.
 */
#include "platform/core/PaymentQueue.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/EnvironmentChoice.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/ProductCatalogue.h"
#include "platform/core/Uuid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string_view>

namespace platform {

namespace {

constexpr const char* kUpdated = "updatedTransactions";
constexpr const char* kTransactionsKey = "transactions";

// Turns one stored entry into a Record, or returns nothing and leaves in `why` the end of a
// sentence that parseState begins, as in "pending entry 0 has no state". A history entry needs
// only its two identifiers, because it stands for a completed purchase; a pending one must carry
// its state and error as well.
std::optional<PaymentQueue::Record> parseRecord(const PropertyValue& value, bool pending, std::string& why) {
    if (!value.dictionary()) {
        why = "is not a dictionary";
        return std::nullopt;
    }
    PaymentQueue::Record record;
    const std::string* transaction = value["transactionIdentifier"].string();
    const std::string* product = value["productIdentifier"].string();
    if (!transaction || transaction->empty() || !product || product->empty()) {
        why = "has no transaction or product identifier";
        return std::nullopt;
    }
    record.transactionIdentifier = *transaction;
    record.productIdentifier = *product;
    if (!pending) {
        record.state = PaymentTransaction::Purchased;
        return record;
    }
    const PropertyValue& state = value["state"];
    const PropertyValue& code = value["errorCode"];
    const std::string* description = value["errorDescription"].string();
    const std::string* original = value["originalTransactionIdentifier"].string();
    // Checked before the cast to State below, so a number outside Purchasing to Restored is
    // refused instead of becoming an enum value. This relies on those two being the lowest and
    // highest states.
    if (state.type() != PropertyValue::Type::Integer || state.toInteger() < PaymentTransaction::Purchasing ||
        state.toInteger() > PaymentTransaction::Restored) {
        why = "has no state";
        return std::nullopt;
    }
    // Both limits are themselves accepted, and they keep the later narrowing to int from changing
    // the value. The code and description are required even for a transaction that has not failed,
    // since encodeRecord writes them for every pending entry.
    if (code.type() != PropertyValue::Type::Integer || code.toInteger() < -1000000 ||
        code.toInteger() > 1000000 || !description) {
        why = "has no error code or description";
        return std::nullopt;
    }
    record.state = static_cast<PaymentTransaction::State>(state.toInteger());
    record.errorCode = static_cast<int>(code.toInteger());
    record.errorDescription = *description;
    if (record.state == PaymentTransaction::Restored) {
        if (!original || original->empty()) {
            why = "is restored without its original transaction";
            return std::nullopt;
        }
        record.originalTransactionIdentifier = *original;
    }
    return record;
}

// The counterpart of parseRecord: a field that is required there has to be written here, or the
// next start refuses the whole file.
PropertyValue encodeRecord(const PaymentQueue::Record& record, bool pending) {
    PropertyValue::Dictionary out{{"transactionIdentifier", record.transactionIdentifier},
                                  {"productIdentifier", record.productIdentifier}};
    if (pending) {
        out["state"] = static_cast<int>(record.state);
        out["errorCode"] = record.errorCode;
        out["errorDescription"] = record.errorDescription;
        if (record.state == PaymentTransaction::Restored)
            out["originalTransactionIdentifier"] = record.originalTransactionIdentifier;
    }
    return out;
}

// Takes a snapshot of a live transaction for the file. The identifier of the original stays empty
// when there is none.
PaymentQueue::Record recordOf(const PaymentTransaction& transaction) {
    PaymentQueue::Record record;
    record.transactionIdentifier = transaction.transactionIdentifier();
    record.productIdentifier = transaction.productIdentifier();
    record.state = transaction.state();
    record.errorCode = transaction.errorCode();
    record.errorDescription = transaction.errorDescription();
    if (const PaymentTransaction* original = transaction.originalTransaction())
        record.originalTransactionIdentifier = original->transactionIdentifier();
    return record;
}

// Twelve hex digits of the kernel's randomness: a file of the store's gets a series of its own.
std::string newSeries() {
    // Dashes are skipped and letters lowered, so a text starting "1B4E28BA-2FA1-" gives
    // "1b4e28ba2fa1".
    std::string series;
    for (const char c : Uuid::generate())
        if (c != '-' && series.size() < 12)
            series.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return series;
}

// Rebuilds a live transaction from its record. Only the identifier of a restored one's original is
// stored, so the original is made anew as a purchased transaction of the same product.
RefPtr<PaymentTransaction> transactionOf(const PaymentQueue::Record& record) {
    auto transaction = RefPtr<PaymentTransaction>::make(record.transactionIdentifier,
                                                        record.productIdentifier, record.state);
    transaction->setError(record.errorCode, record.errorDescription);
    if (record.state == PaymentTransaction::Restored)
        transaction->setOriginalTransaction(RefPtr<PaymentTransaction>::make(
            record.originalTransactionIdentifier, record.productIdentifier, PaymentTransaction::Purchased));
    return transaction;
}

} // namespace

PaymentQueue& PaymentQueue::defaultQueue() {
    static PaymentQueue queue(Paths::dataDir() + "/store.plist", ProductCatalogue::defaultPath());
    return queue;
}

PaymentQueue::PaymentQueue(std::string statePath, std::string cataloguePath)
    : _statePath(std::move(statePath)), _cataloguePath(std::move(cataloguePath)), _series(newSeries()) {
    AtomicFile::removeStaleTemporaries(_statePath, "Store state");
    PropertyValue::Dictionary content;
    // The check passed to the loader is parseState itself, so content that it refuses is not taken
    // as loaded state.
    const PlistFile::Result result = PlistFile::load(
        _statePath, content, "Store state",
        [](const PropertyValue::Dictionary& c, std::string* error) { return !!parseState(c, error); });
    if (result.load == PlistFile::Load::Stuck) {
        // From here on save() leaves the file alone, and the queue starts with empty lists and
        // lives in memory only.
        _writeBlocked = true;
        return;
    }
    if (result.load != PlistFile::Load::Loaded)
        return;
    // Dereferenced without a test because the loader's check has already parsed this same content
    // successfully.
    const StoredState state = *parseState(content, nullptr);
    _nextTransaction = state.nextTransaction;
    // The series in the file replaces the fresh one made above, so numbering goes on within it. A
    // file without a series keeps the fresh one, which the next save records.
    if (!state.series.empty())
        _series = state.series;
    _history = state.history;
    Transactions undecided;
    for (const Record& record : state.pending) {
        _pending.push_back(transactionOf(record));
        if (record.state == PaymentTransaction::Purchasing)
            undecided.push_back(_pending.back());
    }
    if (!_pending.empty())
        Log::info("Store: %zu unfinished transaction(s) from the last run", _pending.size());
    // A kill between a payment's start and its outcome leaves it purchasing, and nothing else would ever
    // decide it: it is decided now, first thing on the main queue, as it would have been.
    if (!undecided.empty())
        onMain([this, undecided] {
            for (const RefPtr<PaymentTransaction>& transaction : undecided)
                decide(transaction);
        });
}

PaymentQueue::Mode PaymentQueue::modeFromEnvironment() {
    // The choice is cast straight to Mode, so the order of the names in this list must stay in
    // step with the enumerators.
    return static_cast<Mode>(
        EnvironmentChoice::of("WAKELOOP_STORE", {"fail", "cancel", "offline"}, "purchases succeed"));
}

NotificationCenter::Subscription PaymentQueue::addTransactionObserver(Observer observer) {
    // Both the updates and the first delivery reach the observer on the main thread, so what it has heard
    // until then needs no lock.
    struct Listener {
        Observer observer;
        bool caughtUp = false;
        Transactions heard; // until caught up
    };
    // The Listener is owned by the registered callback, while the catch-up task below holds it
    // weakly. Ending the subscription therefore lets it go, and the task then finds nothing to do.
    auto shared = std::make_shared<Listener>();
    shared->observer = std::move(observer);
    auto subscription = _observers.observe(kUpdated, [this, shared](const Notification& notification) {
        Transactions transactions;
        // Undoes the packing done by deliver(); entries that are not transactions are passed over.
        const auto found = notification.userInfo.find(kTransactionsKey);
        if (found != notification.userInfo.end())
            if (const auto* items = found->second.array())
                for (const PropertyValue& item : *items)
                    if (auto* transaction = item.objectAs<PaymentTransaction>())
                        transactions.emplace_back(transaction);
        // Noted before the observer is called, and only until the catch-up task has run, which
        // needs the list to avoid telling the observer the same thing twice.
        if (!shared->caughtUp)
            shared->heard.insert(shared->heard.end(), transactions.begin(), transactions.end());
        shared->observer(*this, transactions);
    });
    // What was left unfinished goes to the new observer alone, unless it is gone or finished by then, or
    // the observer has heard it meanwhile (a decision of one left purchasing); later transactions reach it
    // the usual way.
    onMain([this, weak = std::weak_ptr<Listener>(shared), earlier = transactions()] {
        const std::shared_ptr<Listener> listener = weak.lock();
        if (!listener)
            return;
        // The list is read afresh and cut down to what was pending at registration. If A, B and C
        // were pending then, C has since been finished, B was heard through an update and D is
        // new, only A is delivered here.
        Transactions pending = transactions();
        std::erase_if(pending, [&](const RefPtr<PaymentTransaction>& t) {
            return std::find(earlier.begin(), earlier.end(), t) == earlier.end() ||
                   std::find(listener->heard.begin(), listener->heard.end(), t) != listener->heard.end();
        });
        // Set before the observer is called, so updates posted during that call are no longer
        // collected.
        listener->caughtUp = true;
        listener->heard.clear();
        if (!pending.empty())
            listener->observer(*this, pending);
    });
    return subscription;
}

RefPtr<PaymentTransaction> PaymentQueue::begin(const std::string& productIdentifier,
                                               PaymentTransaction::State state,
                                               RefPtr<PaymentTransaction> original) {
    std::lock_guard lock(_mutex);
    std::string identifier;
    // Numbers go up by one per attempt: with the counter at 7 and series "1b4e28ba2fa1" the
    // identifier is "wkl-1b4e28ba2fa1-7" and the counter moves to 8. A number already used by a
    // pending transaction is skipped, as happens when a file's counter lags behind its entries.
    do
        identifier = "wkl-" + _series + "-" + std::to_string(_nextTransaction++);
    while (std::any_of(_pending.begin(), _pending.end(), [&](const RefPtr<PaymentTransaction>& t) {
        return t->transactionIdentifier() == identifier;
    }));
    auto transaction = RefPtr<PaymentTransaction>::make(identifier, productIdentifier, state);
    transaction->setOriginalTransaction(std::move(original));
    _pending.push_back(transaction);
    // Saved while the lock is still held, so the file gets the new transaction together with the
    // advanced counter.
    save();
    return transaction;
}

void PaymentQueue::addPayment(const StoreProduct& product) {
    // Recorded at once on the caller's thread, before the main queue gets to it, so the payment is
    // in the list, and saved if the file can be written, even if the program ends before the tasks
    // run.
    RefPtr<PaymentTransaction> transaction =
        begin(product.productIdentifier(), PaymentTransaction::Purchasing);
    onMain([this, transaction] {
        // Observers hear of the purchasing state first. The decision is queued from inside this
        // task, so it cannot overtake that announcement.
        deliver({transaction});
        // The outcome comes a frame later, as the player's confirmation would.
        onMain([this, transaction] { decide(transaction); });
    });
}

bool PaymentQueue::sells(const std::string& productIdentifier) const {
    // A catalogue that cannot be read tells nothing: the payment is decided as if it were sold.
    const std::optional<ProductCatalogue::Products> catalogue =
        ProductCatalogue::load(_cataloguePath, nullptr);
    return !catalogue ||
           std::any_of(catalogue->begin(), catalogue->end(), [&](const RefPtr<StoreProduct>& p) {
               return p->productIdentifier() == productIdentifier;
           });
}

void PaymentQueue::decide(RefPtr<PaymentTransaction> transaction) {
    const Mode mode = modeFromEnvironment();
    // Only a succeeding purchase depends on the catalogue, so the other modes skip loading it. The
    // lookup is done before the lock is taken, which keeps the file reading out of the locked
    // part.
    const bool sold = mode != Mode::Succeed || sells(transaction->productIdentifier());
    {
        std::lock_guard lock(_mutex);
        // A transaction is decided once: if it has left the list or already has an outcome, this
        // returns without a delivery.
        if (std::find(_pending.begin(), _pending.end(), transaction) == _pending.end() ||
            transaction->state() != PaymentTransaction::Purchasing)
            return;
        switch (mode) {
        case Mode::Succeed:
            if (!sold) {
                transaction->setState(PaymentTransaction::Failed);
                transaction->setError(PaymentTransaction::kErrorProductNotAvailable,
                                      "The product is not available in the store.");
                break;
            }
            transaction->setState(PaymentTransaction::Purchased);
            // Only purchases that succeed enter the history, which is what
            // restoreCompletedTransactions works from. Finishing a transaction does not remove it
            // there.
            _history.push_back(recordOf(*transaction));
            break;
        case Mode::Fail:
            transaction->setState(PaymentTransaction::Failed);
            transaction->setError(PaymentTransaction::kErrorUnknown, "The purchase could not be completed.");
            break;
        case Mode::Cancel:
            transaction->setState(PaymentTransaction::Failed);
            transaction->setError(PaymentTransaction::kErrorPaymentCancelled, "The purchase was cancelled.");
            break;
        case Mode::Offline:
            transaction->setState(PaymentTransaction::Failed);
            transaction->setError(PaymentTransaction::kErrorUnknown, "Cannot connect to the store.");
            break;
        }
        // An outcome the file does not hold would be decided again at the next start, and a purchase
        // credited twice: one that cannot be saved does not go through.
        if (!save() && transaction->state() == PaymentTransaction::Purchased) {
            _history.pop_back();
            transaction->setState(PaymentTransaction::Failed);
            transaction->setError(PaymentTransaction::kErrorUnknown, "The purchase could not be completed.");
        }
    }
    // Reached for successes and failures alike; a failed transaction also stays pending until it
    // is finished.
    deliver({transaction});
}

void PaymentQueue::restoreCompletedTransactions() {
    onMain([this] {
        if (modeFromEnvironment() == Mode::Offline) {
            Log::error(
                "Store: cannot restore purchases: the store cannot be reached (WAKELOOP_STORE=offline)");
            return;
        }
        // Copied so that the lock is free again before begin() takes it for each entry.
        std::vector<Record> history;
        {
            std::lock_guard lock(_mutex);
            history = _history;
        }
        Transactions restored;
        // Each past purchase yields a new pending transaction with an identifier of its own and
        // the purchase as its original. Three history entries give three transactions, delivered
        // together in one update, and the history itself does not grow.
        for (const Record& purchase : history)
            restored.push_back(begin(purchase.productIdentifier, PaymentTransaction::Restored,
                                     RefPtr<PaymentTransaction>::make(purchase.transactionIdentifier,
                                                                      purchase.productIdentifier,
                                                                      PaymentTransaction::Purchased)));
        if (!restored.empty())
            deliver(restored);
    });
}

// Ends a transaction's stay in the list, after which it is neither saved nor handed to new
// observers. One that is unknown or already finished is ignored, so a second call does no harm.
void PaymentQueue::finishTransaction(PaymentTransaction* transaction) {
    std::lock_guard lock(_mutex);
    const auto found = std::find(_pending.begin(), _pending.end(), transaction);
    if (found == _pending.end())
        return;
    // A purchasing transaction must stay: decide() looks it up in the list and would otherwise
    // drop its outcome.
    if (transaction->state() == PaymentTransaction::Purchasing) {
        Log::error("Store: transaction %s is still purchasing and cannot be finished",
                   transaction->transactionIdentifier().c_str());
        return;
    }
    // This gives up the queue's own reference, so the transaction is not touched after this line.
    _pending.erase(found);
    save();
}

PaymentQueue::Transactions PaymentQueue::transactions() const {
    // Returns a copy of the list made under the lock. The transactions in it are shared with the
    // queue, so their state can still change.
    std::lock_guard lock(_mutex);
    return _pending;
}

void PaymentQueue::onMain(std::function<void()> task) {
    _mainTasks.async(std::move(task));
}

// Packs the transactions as object values into one notification. The post calls the observers
// before it returns, so this has to run on the main thread and without _mutex held.
void PaymentQueue::deliver(Transactions transactions) {
    PropertyValue::Array items;
    for (const RefPtr<PaymentTransaction>& transaction : transactions)
        items.emplace_back(RefPtr<Ref>(transaction.get()));
    _observers.post(kUpdated, {{kTransactionsKey, std::move(items)}});
}

// Writes the whole state anew on each call. It takes no lock itself, so the caller must hold
// _mutex, as begin(), decide() and finishTransaction() do.
bool PaymentQueue::save() {
    if (_writeBlocked)
        return true;
    StoredState state;
    state.nextTransaction = _nextTransaction;
    state.series = _series;
    for (const RefPtr<PaymentTransaction>& transaction : _pending)
        state.pending.push_back(recordOf(*transaction));
    state.history = _history;
    std::string error;
    if (PlistFile::write(_statePath, encodeState(state), &error))
        return true;
    Log::error("Store: cannot write %s: %s", _statePath.c_str(), error.c_str());
    return false;
}

// Checks the file's content as a whole: one bad entry refuses everything, so a state is never half
// loaded. It serves both as the loader's check, where `error` receives the reason, and as the
// actual reader, where `error` may be null.
std::optional<PaymentQueue::StoredState> PaymentQueue::parseState(const PropertyValue::Dictionary& content,
                                                                  std::string* error) {
    auto refuse = [error](std::string why) -> std::optional<StoredState> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    const auto next = content.find("nextTransaction");
    const auto pending = content.find("pending");
    const auto history = content.find("history");
    // The counter must be a whole number of at least 1.
    if (next == content.end() || next->second.type() != PropertyValue::Type::Integer ||
        next->second.toInteger() < 1)
        return refuse("no transaction counter");
    if (pending == content.end() || !pending->second.array() || history == content.end() ||
        !history->second.array())
        return refuse("no pending or history list");
    StoredState state;
    state.nextTransaction = next->second.toInteger();
    // A missing series is accepted and left empty for the constructor to deal with, but one that
    // is present must be non-empty text.
    if (const auto series = content.find("series"); series != content.end()) {
        if (!series->second.string() || series->second.string()->empty())
            return refuse("a transaction series that is empty or no text");
        state.series = *series->second.string();
    }
    std::set<std::string> seen;
    // One loop reads both lists; the flag selects the stricter pending rules and the list that
    // receives the record.
    for (const auto& [list, isPending] :
         {std::pair{pending->second.array(), true}, std::pair{history->second.array(), false}}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string why;
            std::optional<Record> record = parseRecord((*list)[i], isPending, why);
            const std::string where =
                std::string(isPending ? "pending" : "history") + " entry " + std::to_string(i);
            if (!record)
                return refuse(where + " " + why);
            // Identifiers must be unique among pending entries only; history entries are not
            // compared. Insertion fails on the second occurrence, so the message names the later
            // entry.
            if (isPending && !seen.insert(record->transactionIdentifier).second)
                return refuse(where + " repeats transaction " + record->transactionIdentifier);
            (isPending ? state.pending : state.history).push_back(std::move(*record));
        }
    }
    return state;
}

// Builds what parseState reads. Both lists are written even when empty, since a missing one would
// be refused, whereas an empty series has to be left out for the same reason.
PropertyValue::Dictionary PaymentQueue::encodeState(const StoredState& state) {
    PropertyValue::Array pending, history;
    for (const Record& record : state.pending)
        pending.push_back(encodeRecord(record, true));
    for (const Record& record : state.history)
        history.push_back(encodeRecord(record, false));
    PropertyValue::Dictionary content{{"nextTransaction", state.nextTransaction},
                                      {"pending", std::move(pending)},
                                      {"history", std::move(history)}};
    if (!state.series.empty())
        content["series"] = state.series;
    return content;
}

} // namespace platform
