/*
 * Drives a PaymentQueue through its life against a state file in a temporary folder. A payment is
 * announced as purchasing, decided on a later turn of the main queue according to WAKELOOP_STORE
 * and the catalogue, and stays pending in the file until finishTransaction(); purchases also go
 * into a history that a restore draws on. Reopening the queue on the same file stands for a
 * restart, and writing or removing the file beforehand for a kill or a loss. Nothing is heard
 * until the main queue is drained, so the tests call, drain and then compare.
 */
#include "platform/core/PaymentQueue.h"
#include "TempDir.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/PlistFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

namespace {

using platform::PaymentQueue;
using platform::PaymentTransaction;
using platform::StoreProduct;

// A queue on a state file of its own, with an observer that writes what it hears as "product:state".
class PaymentQueueTest : public ::testing::Test {
protected:
    // The environment and the main queue belong to the process: a mode or a block left behind
    // would reach the next test. This runs before the fixture's members are destroyed, so blocks
    // drained here still find their queue.
    void TearDown() override {
        unsetenv("WAKELOOP_STORE");
        platform::DispatchQueue::main().drain();
    }

    // A fresh start on the same file: the previous queue and its observer go first.
    PaymentQueue& open() {
        // The subscription ends before the queue it came from, and the old queue is gone before a
        // new one opens the file, so the two do not share it.
        subscription.reset();
        queue.reset();
        queue = std::make_unique<PaymentQueue>(dir.path("store.plist"), catalogue);
        subscription = listen(heard);
        return *queue;
    }
    // Another observer of the queue, writing into `into`.
    [[nodiscard]] platform::NotificationCenter::Subscription listen(std::vector<std::string>& into) {
        return queue->addTransactionObserver(
            [this, &into](PaymentQueue&, const PaymentQueue::Transactions& all) {
                for (const auto& t : all) {
                    // The states appear as numbers in the tests: 0 purchasing, 1 purchased, 2
                    // failed, 3 restored.
                    into.push_back(t->productIdentifier() + ":" + std::to_string(t->state()));
                    last = t;
                }
            });
    }
    // The file as a kill leaves it while a payment is purchasing: begun, with no outcome yet.
    void leavePurchasing(const std::string& product) {
        // Number 1 is used up by "wkl-1", so the count stands at 2. No series is set, which is how
        // an earlier version's file looks.
        PaymentQueue::StoredState state;
        state.nextTransaction = 2;
        state.pending = {{"wkl-1", product, PaymentTransaction::Purchasing, 0, "", ""}};
        ASSERT_TRUE(
            platform::PlistFile::write(dir.path("store.plist"), PaymentQueue::encodeState(state), nullptr));
    }
    // A file that does not load or parse gives an empty state, the same as one with nothing
    // pending and no history.
    PaymentQueue::StoredState stored() const {
        platform::PropertyValue::Dictionary content;
        platform::PlistFile::load(dir.path("store.plist"), content, "test");
        return PaymentQueue::parseState(content, nullptr).value_or(PaymentQueue::StoredState{});
    }
    // A payment needs two turns, one for purchasing and one for the outcome; drain(1) stops
    // between them and the default of 3 goes past them.
    void drain(int frames = 3) {
        for (int i = 0; i < frames; ++i)
            platform::DispatchQueue::main().drain();
    }

    TempDir dir;
    // Members are destroyed in reverse, so `subscription` below goes before `queue`, and `dir`
    // last of the three.
    std::unique_ptr<PaymentQueue> queue;
    platform::NotificationCenter::Subscription subscription;
    std::string catalogue = "unused";
    std::vector<std::string> heard;
    RefPtr<PaymentTransaction> last;
    RefPtr<StoreProduct> treasure = RefPtr<StoreProduct>::make("SmallTreasure", "Small", "", 0.99, "en_US");
};

TEST_F(PaymentQueueTest, APaymentIsPurchasingThenHasItsOutcome) {
    struct Case {
        const char* mode;
        int state;
        int errorCode;
    };
    // A failure and a cancel share state 2 and differ in the code: 2 for "cancel", 0 for "fail"
    // and "offline".
    const Case cases[] = {{"", 1, 0}, {"fail", 2, 0}, {"cancel", 2, 2}, {"offline", 2, 0}};
    for (const Case& c : cases) {
        setenv("WAKELOOP_STORE", c.mode, 1);
        heard.clear();
        open().addPayment(*treasure);
        drain(1);
        EXPECT_EQ(heard, std::vector<std::string>{"SmallTreasure:0"}) << c.mode;
        drain(1);
        ASSERT_EQ(heard.size(), 2u) << c.mode;
        EXPECT_EQ(heard[1], "SmallTreasure:" + std::to_string(c.state)) << c.mode;
        EXPECT_EQ(last->errorCode(), c.errorCode) << c.mode;
        // The file carries over from round to round; the list still holds exactly one here because
        // each round finishes its transaction.
        EXPECT_EQ(queue->transactions().size(), 1u) << "kept until finished";
        queue->finishTransaction(last.get());
        EXPECT_TRUE(queue->transactions().empty());
    }
}

TEST_F(PaymentQueueTest, AnUnfinishedTransactionComesBackAfterARestartAndAFinishedOneNever) {
    open().addPayment(*treasure);
    queue->addPayment(*treasure);
    drain();
    ASSERT_EQ(queue->transactions().size(), 2u);
    // One of two purchases is finished, so exactly one entry must come back; the other stays
    // silent though it was bought.
    queue->finishTransaction(queue->transactions()[0].get());
    heard.clear();
    open();
    EXPECT_TRUE(heard.empty()) << "delivered on the main queue";
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"SmallTreasure:1"});
    queue->finishTransaction(last.get());
    heard.clear();
    open();
    drain();
    EXPECT_TRUE(heard.empty());
}

// Killed while a payment was purchasing, the game never heard its outcome: the next start decides it as a
// new payment would be decided, once, and every observer hears it once, added before the decision or after.
TEST_F(PaymentQueueTest, APaymentLeftPurchasingIsDecidedOnceAtTheNextStart) {
    struct Case {
        const char* mode;
        int state;
        int errorCode;
        std::size_t history;
    };
    // History grows by a purchase alone: the first row expects 1 entry, the failed ones 0.
    const Case cases[] = {{"", 1, 0, 1}, {"fail", 2, 0, 0}, {"cancel", 2, 2, 0}, {"offline", 2, 0, 0}};
    for (const Case& c : cases) {
        setenv("WAKELOOP_STORE", c.mode, 1);
        // Overwrites the whole file, so the history of the round before is gone and the counts
        // start from 0.
        leavePurchasing("SmallTreasure");
        const std::vector<std::string> decided{"SmallTreasure:" + std::to_string(c.state)};
        heard.clear();
        open();
        std::vector<std::string> second, late;
        auto alsoBefore = listen(second);
        drain();
        EXPECT_EQ(heard, decided) << c.mode;
        EXPECT_EQ(second, decided) << c.mode;
        ASSERT_TRUE(last);
        EXPECT_EQ(last->transactionIdentifier(), "wkl-1");
        EXPECT_EQ(last->errorCode(), c.errorCode) << c.mode;
        auto after = listen(late);
        drain();
        EXPECT_EQ(late, decided) << c.mode << ": an observer added after the decision";
        ASSERT_EQ(stored().pending.size(), 1u) << c.mode;
        EXPECT_EQ(stored().pending[0].state, c.state) << c.mode;
        EXPECT_EQ(stored().history.size(), c.history) << c.mode;

        // Not finished, it comes again at the next start with its outcome, and is not decided again.
        alsoBefore.reset();
        // The extra subscriptions belong to the queue that open() is about to replace, so they end
        // first.
        after.reset();
        heard.clear();
        open();
        drain();
        EXPECT_EQ(heard, decided) << c.mode;
        EXPECT_EQ(stored().history.size(), c.history) << c.mode;
        queue->finishTransaction(last.get());
        EXPECT_TRUE(queue->transactions().empty()) << c.mode;
    }
}

// A product the store no longer sells cannot be bought: its payment fails, as one made now would.
TEST_F(PaymentQueueTest, APaymentForAProductNoLongerSoldFails) {
    catalogue = dir.path("catalogue.plist");
    const platform::PropertyValue::Dictionary toolbox{{"productIdentifier", "LargeToolbox"},
                                                      {"localizedTitle", "Large Toolbox"},
                                                      {"localizedDescription", ""},
                                                      {"price", 2.99}};
    ASSERT_TRUE(platform::PlistFile::write(
        catalogue, {{"locale", "en_US"}, {"products", platform::PropertyValue::Array{toolbox}}}, nullptr));
    // The catalogue lists LargeToolbox alone: its payment becomes 1 and enters the history,
    // SmallTreasure's becomes 2 with the not-available code.
    for (const auto& [product, state] : {std::pair{"LargeToolbox", 1}, std::pair{"SmallTreasure", 2}}) {
        leavePurchasing(product);
        heard.clear();
        open();
        drain();
        EXPECT_EQ(heard, std::vector<std::string>{std::string(product) + ":" + std::to_string(state)});
        EXPECT_EQ(stored().history.size(), state == 1 ? 1u : 0u) << product;
        EXPECT_EQ(last->errorCode(), state == 2 ? PaymentTransaction::kErrorProductNotAvailable : 0)
            << product;
        queue->finishTransaction(last.get());
    }
    // The same for a new payment.
    heard.clear();
    queue->addPayment(*treasure);
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"SmallTreasure:0", "SmallTreasure:2"}));
}

// An outcome that could not be written is not a purchase: the file still says purchasing, and a purchase
// credited now would be decided and credited again at the next start.
TEST_F(PaymentQueueTest, APurchaseThatCannotBeSavedFails) {
    leavePurchasing("SmallTreasure");
    open();
    // A directory with content is put where the file belongs, so the save cannot replace it. This
    // must come after open(), which reads the pending payment, and before the drain, which decides
    // it.
    std::filesystem::remove(dir.path("store.plist"));
    std::filesystem::create_directories(dir.path("store.plist/in-the-way"));
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"SmallTreasure:2"});
    EXPECT_EQ(last->errorCode(), PaymentTransaction::kErrorUnknown);
    heard.clear();
    queue->restoreCompletedTransactions();
    drain();
    EXPECT_TRUE(heard.empty()) << "no purchase to restore";
}

TEST_F(PaymentQueueTest, ARestoreDeliversEveryPurchaseAsRestored) {
    open().addPayment(*treasure);
    drain();
    queue->finishTransaction(last.get());
    heard.clear();
    // Finishing took the purchase off the pending list but left it in the history, which is where
    // the restore finds it. The result is a new transaction with its own identifier that points to
    // the first.
    queue->restoreCompletedTransactions();
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"SmallTreasure:3"});
    ASSERT_TRUE(last->originalTransaction());
    EXPECT_EQ(last->originalTransaction()->productIdentifier(), "SmallTreasure");
    EXPECT_NE(last->originalTransaction()->transactionIdentifier(), last->transactionIdentifier());
}

// The game keeps notes of transaction identifiers beyond "store.plist" (what it has credited): a file lost
// and started afresh must never hand out an identifier again, nor may a file of an earlier version, whose
// identifiers carry no series, once it goes on.
TEST_F(PaymentQueueTest, TransactionIdentifiersNeverComeBackAfterTheStateFileIsLost) {
    std::set<std::string> seen;
    const auto buy = [&] {
        queue->addPayment(*treasure);
        drain();
        ASSERT_TRUE(last);
        const std::string id = last->transactionIdentifier();
        EXPECT_TRUE(seen.insert(id).second) << id << " came back";
        // The form is a prefix, a series of twelve hex digits and a count. A fresh file knows
        // nothing of the counts before it, so the series has to tell them apart.
        EXPECT_TRUE(std::regex_match(id, std::regex("wkl-[0-9a-f]{12}-[0-9]+"))) << id;
        queue->finishTransaction(last.get());
    };
    for (int lost = 0; lost < 3; ++lost) {
        std::filesystem::remove(dir.path("store.plist"));
        open();
        buy();
        open(); // the same file goes on
        buy();
    }

    leavePurchasing("SmallTreasure");
    open();
    drain();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->transactionIdentifier(), "wkl-1") << "an earlier version's transaction keeps its own";
    queue->finishTransaction(last.get());
    buy();
    // The file said 2 was next, so the new identifier ends in "-2" and the stored count becomes 3;
    // buy() has checked that it now carries a series.
    EXPECT_EQ(last->transactionIdentifier().substr(last->transactionIdentifier().rfind('-')), "-2")
        << "the file's count goes on";
    EXPECT_EQ(stored().nextTransaction, 3);
}

TEST_F(PaymentQueueTest, APurchasingTransactionCannotBeFinished) {
    open().addPayment(*treasure);
    drain(1);
    // One turn has passed, so the outcome is still open. Finishing must have no effect, or the
    // payment would lose its outcome.
    queue->finishTransaction(last.get());
    EXPECT_EQ(queue->transactions().size(), 1u);
}

TEST_F(PaymentQueueTest, ADamagedStateFileIsMovedAsideAndNothingIsDelivered) {
    // The second text is a well-formed plist whose one pending entry lacks its fields, so the
    // refusal comes from the state's own rules and not from the plist reader.
    for (const char* content :
         {"not a plist", "<?xml version=\"1.0\"?><plist><dict><key>nextTransaction</key>"
                         "<integer>3</integer><key>pending</key><array><dict/></array>"
                         "<key>history</key><array/></dict></plist>"}) {
        // Clears the file moved aside in the first round, or the count below would be 2.
        std::filesystem::remove_all(dir.root());
        std::filesystem::create_directories(dir.root());
        ASSERT_TRUE(platform::AtomicFile::write(dir.path("store.plist"), std::string(content)));
        heard.clear();
        open();
        drain();
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(queue->transactions().empty());
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
            aside += entry.path().filename().string().starts_with("store.plist.corrupt-");
        EXPECT_EQ(aside, 1) << content;
    }
}

TEST_F(PaymentQueueTest, StateRoundTripsAndRefusesWhatItNeverWrites) {
    PaymentQueue::StoredState state;
    state.nextTransaction = 7;
    state.pending = {{"wkl-5", "SmallTreasure", PaymentTransaction::Failed, 2, "cancelled", ""},
                     {"wkl-6", "LargeToolbox", PaymentTransaction::Restored, 0, "", "wkl-1"}};
    state.history = {{"wkl-1", "LargeToolbox", PaymentTransaction::Purchased, 0, "", ""}};
    EXPECT_EQ(PaymentQueue::parseState(PaymentQueue::encodeState(state), nullptr), state)
        << "an earlier version's file, with no series";
    state.series = "0123456789ab";
    EXPECT_EQ(PaymentQueue::parseState(PaymentQueue::encodeState(state), nullptr), state);

    // Starts from a valid encoding, makes one change and tells whether parsing refuses it, so each
    // expectation below tests a single rule.
    auto broken = [&](auto change) {
        auto content = PaymentQueue::encodeState(state);
        change(content);
        return !PaymentQueue::parseState(content, nullptr);
    };
    using Dict = platform::PropertyValue::Dictionary;
    EXPECT_TRUE(broken([](Dict& c) { c.erase("history"); }));
    EXPECT_TRUE(broken([](Dict& c) { c["nextTransaction"] = 0; }));
    EXPECT_TRUE(broken([](Dict& c) { c["series"] = 7; }));
    EXPECT_TRUE(broken([](Dict& c) { c["series"] = ""; }));
    EXPECT_TRUE(broken([](Dict& c) { (*c["pending"].array())[0].dictionary()->at("state") = 9; }));
    EXPECT_TRUE(broken(
        [](Dict& c) { (*c["pending"].array())[1].dictionary()->erase("originalTransactionIdentifier"); }));
    EXPECT_TRUE(broken([](Dict& c) { (*c["pending"].array())[1] = (*c["pending"].array())[0]; }))
        << "a transaction listed twice would be delivered twice";
}

} // namespace
