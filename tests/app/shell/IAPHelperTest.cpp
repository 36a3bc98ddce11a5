/*
 * Exercises the in-app purchase helper against a local payment queue: product requests, purchase
 * outcomes, restores, and purchases interrupted by a stop of the game. Each test drives the helper
 * or the queue, drains the main dispatch queue so that the answers arrive, then compares the
 * notifications heard, the transactions still pending and the player's gold. A restart replaces
 * the queue and the helper but keeps the store's state file, which is how a purchase outlives the
 * process here. The WAKELOOP_STORE environment variable selects how the store answers.
 */
#include "app/shell/IAPHelper.h"
#include "TempDir.h"

#include "app/shell/WKL_IAP.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PlistFile.h"
#include "platform/core/ProductCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using platform::NotificationCenter;
using platform::PaymentQueue;

// The game's store helper on a store of its own (a fresh state file, the bundle's catalogue), with the
// three notifications written down as "name object".
class IAPHelperTest : public ::testing::Test {
protected:
    // The observers are registered before the helper starts, so notifications caused by a purchase
    // left over in the store are heard too.
    void SetUp() override {
        for (const char* name :
             {IAPHelper::kProductsLoaded, IAPHelper::kProductPurchased, IAPHelper::kProductPurchaseFailed})
            observations.push_back(NotificationCenter::defaultCenter().observe(name, [this](const auto& n) {
                // The object differs by notification, so each kind gets a text form: a string as
                // it is, an array as its size, a transaction as its product identifier. Four
                // loaded products are thus written down as "ProductsLoaded 4".
                const platform::PropertyValue& object = n.userInfo.at(IAPHelper::kObjectKey);
                std::string text = object.string()  ? *object.string()
                                   : object.array() ? std::to_string(object.array()->size())
                                   : object.objectAs<platform::PaymentTransaction>()
                                       ? object.objectAs<platform::PaymentTransaction>()->productIdentifier()
                                       : "?";
                heard.push_back(n.name + " " + text);
            }));
        restart();
    }
    void TearDown() override {
        unsetenv("WAKELOOP_STORE");
        // The helper goes before the drain, so work still queued runs now and not in the next
        // test, with no helper left to act on it.
        helper.reset();
        drain();
        // A credit loads the career; the next test starts without it, as a new process would.
        GlobalDataManager::destroy();
    }

    // A new start of the game on the same store.
    void restart() {
        // The helper was initialised with a reference to the queue, so it must be released first.
        // The new queue reads the same state file, and whatever the old one left unfinished comes
        // back.
        helper.reset();
        queue.reset();
        queue = std::make_unique<PaymentQueue>(dir.path("store.plist"),
                                               platform::ProductCatalogue::defaultPath());
        helper = RefPtr<WKL_IAP>::make();
        ASSERT_TRUE(helper->init(*queue));
    }
    static void drain() {
        // Several passes are made because work run in one pass may queue more for the next.
        for (int i = 0; i < 3; ++i)
            platform::DispatchQueue::main().drain();
    }
    // Requests the products and buys the one named, capturing the log; what the log said.
    std::string buy(const std::string& identifier) {
        // Buying takes a product object, which exists once a request has been answered. Clearing
        // the list afterwards drops the ProductsLoaded entry, so a test sees just what the
        // purchase itself posted. If no products came, nothing is bought.
        helper->requestProducts();
        drain();
        heard.clear();
        testing::internal::CaptureStderr();
        for (const auto& product : helper->products().value_or(IAPHelper::Products{}))
            if (product->productIdentifier() == identifier)
                helper->buyProduct(product.get());
        drain();
        return testing::internal::GetCapturedStderr();
    }

    // Members are destroyed in reverse order of declaration: the helper before the queue it refers
    // to, and the queue before the directory holding its state file.
    TempDir dir;
    std::unique_ptr<PaymentQueue> queue;
    RefPtr<WKL_IAP> helper;
    std::vector<NotificationCenter::Subscription> observations;
    std::vector<std::string> heard;
};

TEST_F(IAPHelperTest, ProductsArriveWithTheirTitlesLogged) {
    EXPECT_FALSE(helper->products()) << "nothing before the first answer";
    testing::internal::CaptureStderr();
    helper->requestProducts();
    EXPECT_TRUE(helper->request());
    drain();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(helper->request()) << "the request is let go once answered";
    ASSERT_TRUE(helper->products());
    EXPECT_EQ(helper->products()->size(), 4u);
    EXPECT_EQ(heard, std::vector<std::string>{"ProductsLoaded 4"});
    EXPECT_NE(log.find("Received products results..."), std::string::npos);
    for (const char* title : {"Large Toolbox", "Large Treasure", "Small ToolBox", "Small Treasure"})
        EXPECT_NE(log.find(title), std::string::npos) << title;
}

TEST_F(IAPHelperTest, AFailedProductsRequestPostsNothingAndKeepsTheProducts) {
    // The variable is set before the request is made and removed again in TearDown, so the offline
    // mode does not reach the next test.
    setenv("WAKELOOP_STORE", "offline", 1);
    helper->requestProducts();
    drain();
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(helper->products());
}

TEST_F(IAPHelperTest, PurchaseOutcomesAreNotifiedAndFinished) {
    struct Case {
        const char* mode;
        const char* notification;
        bool logsError;
    };
    // Cancelling and failing post the same notification; they differ in the log, since a player's
    // own cancellation is not reported as an error. In each case the transaction must leave the
    // queue, or it would be delivered again at the next start.
    const Case cases[] = {
        {"", "ProductPurchased SmallTreasure", false},
        {"cancel", "ProductPurchaseFailed SmallTreasure", false},
        {"fail", "ProductPurchaseFailed SmallTreasure", true},
    };
    for (const Case& c : cases) {
        setenv("WAKELOOP_STORE", c.mode, 1);
        const std::string log = buy("SmallTreasure");
        EXPECT_EQ(heard, std::vector<std::string>{c.notification}) << c.mode;
        EXPECT_NE(log.find("Buying SmallTreasure..."), std::string::npos) << log;
        EXPECT_EQ(log.find("Transaction error: ") != std::string::npos, c.logsError) << log;
        EXPECT_TRUE(queue->transactions().empty()) << c.mode << ": every outcome is finished";
    }
}

// A consumable was used up when it was bought: a restore must not grant it again.
TEST_F(IAPHelperTest, ARestoredConsumableIsFinishedWithoutBeingGranted) {
    // The purchase comes first so that the store has something to restore; the list is then
    // cleared to tell the restore's notifications from the purchase's.
    buy("LargeToolbox");
    ASSERT_EQ(heard, std::vector<std::string>{"ProductPurchased LargeToolbox"});
    heard.clear();
    helper->restoreIAP();
    drain();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(queue->transactions().empty());
}

TEST_F(IAPHelperTest, APurchaseLeftUnfinishedIsGrantedAfterARestart) {
    // Without a helper nobody observes the queue, so the payment is answered but not finished, and
    // one transaction stays pending. Entry 3 of the catalogue is SmallTreasure, as the
    // notification after the restart shows.
    helper.reset(); // the game stops before the store answers
    queue->addPayment(
        *platform::ProductCatalogue::load(platform::ProductCatalogue::defaultPath(), nullptr)->at(3));
    drain();
    ASSERT_EQ(queue->transactions().size(), 1u);
    EXPECT_TRUE(heard.empty());

    restart();
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"ProductPurchased SmallTreasure"});
    EXPECT_TRUE(queue->transactions().empty());
    heard.clear();
    // The second restart shows that finishing the transaction was saved to the state file and did
    // not just empty the queue in memory.
    restart();
    drain();
    EXPECT_TRUE(heard.empty()) << "granted once";
}

// The game was killed while a purchase was purchasing, before the store decided it: the next start decides
// it, and the player gets the gold once, or nothing when it fails.
TEST_F(IAPHelperTest, APurchaseLeftPurchasingIsCreditedOnceAtTheNextStart) {
    struct Case {
        const char* mode;
        const char* notification;
        bool credited;
    };
    const Case cases[] = {
        {"", "ProductPurchased SmallTreasure", true},
        {"fail", "ProductPurchaseFailed SmallTreasure", false},
        {"cancel", "ProductPurchaseFailed SmallTreasure", false},
    };
    // Asking for the shared instance loads the career, so there is a player to credit. The same
    // player serves the three cases.
    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    ASSERT_TRUE(player);
    for (const Case& c : cases) {
        setenv("WAKELOOP_STORE", c.mode, 1);
        // Helper and queue are let go before the state file is overwritten, so the planted state
        // is read by a fresh queue and not mixed with that of a live one.
        helper.reset();
        queue.reset();
        PaymentQueue::StoredState killed;
        killed.nextTransaction = 2;
        killed.pending = {
            {"wkl-1", WKL_IAP::kSmallTreasure, platform::PaymentTransaction::Purchasing, 0, "", ""}};
        ASSERT_TRUE(
            platform::PlistFile::write(dir.path("store.plist"), PaymentQueue::encodeState(killed), nullptr));
        // The gold is read anew for each case, because the first case has already raised it. The
        // same sum is expected after both restarts, which rules out a second credit.
        const int gold = player->currentGold();
        heard.clear();
        restart();
        drain();
        EXPECT_EQ(heard, std::vector<std::string>{c.notification}) << c.mode;
        EXPECT_EQ(player->currentGold(), gold + (c.credited ? WKL_IAP::amountForIndex(3) : 0)) << c.mode;
        EXPECT_TRUE(queue->transactions().empty()) << c.mode;

        heard.clear();
        restart();
        drain();
        EXPECT_TRUE(heard.empty()) << c.mode;
        EXPECT_EQ(player->currentGold(), gold + (c.credited ? WKL_IAP::amountForIndex(3) : 0)) << c.mode;
    }
}

// A synchronize may come between any two writes of the defaults (the save queue's, say); killed after it,
// the game restarts on what it wrote. The currency must never reach the disk without the note of the
// transaction credited, or the store, delivering the unfinished purchase again, has it credited twice.
TEST_F(IAPHelperTest, TheCreditAndItsNoteReachTheDiskTogether) {
    using platform::Defaults;
    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    ASSERT_TRUE(player);
    const std::string path = Defaults::standard().path();
    // Reads the file itself and not the defaults in memory, since the file is all that a killed
    // game would find again.
    const auto onDisk = [&path] {
        platform::PropertyValue::Dictionary content;
        platform::PlistFile::load(path, content, "test");
        return content;
    };
    const std::vector<std::string> currencyKeys{CloudUserDefaults::mirroredKey(PilotPlayer::kGoldKey),
                                                CloudUserDefaults::mirroredKey(PilotPlayer::kToolKey),
                                                CloudUserDefaults::mirroredKey(PilotPlayer::kAllTimeGoldKey),
                                                CloudUserDefaults::mirroredKey(PilotPlayer::kAllTimeToolKey)};
    for (const char* product : {WKL_IAP::kSmallTreasure, WKL_IAP::kSmallToolBox}) {
        // Writing everything out first gives a baseline in which later differences come from this
        // purchase alone.
        ASSERT_TRUE(CloudUserDefaults::synchronize());
        const platform::PropertyValue::Dictionary before = onDisk();
        std::vector<std::string> creditedWithoutNote;
        int synchronized = 0;
        // Each write of the defaults during the purchase is treated as the last one before a kill:
        // the observer synchronizes at once and inspects the file. It ignores Synchronize changes,
        // which its own call would otherwise feed back to it, and writes made while no purchase is
        // pending.
        Defaults::standard().setObserver([&](Defaults::Change change, std::string_view key) {
            const platform::PaymentQueue::Transactions pending = queue->transactions();
            if (change == Defaults::Change::Synchronize || pending.empty())
                return;
            ASSERT_TRUE(Defaults::standard().synchronize());
            ++synchronized;
            const platform::PropertyValue::Dictionary disk = onDisk();
            const auto notes = disk.find(WKL_IAP::kCreditedKey);
            bool noted = false;
            // The note is an array of transaction identifiers. One product is bought at a time, so
            // the first pending transaction is the one to look for.
            if (notes != disk.end() && notes->second.array())
                for (const platform::PropertyValue& note : *notes->second.array())
                    noted = noted || note.toString() == pending[0]->transactionIdentifier();
            for (const std::string& currency : currencyKeys) {
                const auto was = before.find(currency);
                const auto is = disk.find(currency);
                // A currency has changed if its key appeared or vanished, or if its value differs.
                // The values are compared when the key is in both dictionaries, so neither
                // iterator is dereferenced at its end.
                const bool changed = (was == before.end()) != (is == disk.end()) ||
                                     (is != disk.end() && !(is->second == was->second));
                if (changed && !noted)
                    creditedWithoutNote.push_back(currency + " after " + std::string(key));
            }
        });
        buy(product);
        // The observer captures variables of this loop pass by reference, so it is removed before
        // they go out of scope.
        Defaults::standard().setObserver({});
        EXPECT_EQ(heard, std::vector<std::string>{"ProductPurchased " + std::string(product)});
        // Without at least one forced synchronize the list below would be empty for want of any
        // check.
        EXPECT_GT(synchronized, 0) << product;
        EXPECT_TRUE(creditedWithoutNote.empty()) << product << ": " << creditedWithoutNote.front();
        EXPECT_TRUE(queue->transactions().empty()) << product;
    }
}

// A kill after the store finished a purchase, before the game let go of its note, leaves the note behind;
// a purchase made after "store.plist" was lost must still be credited.
TEST_F(IAPHelperTest, AStaleNoteNeverMatchesAPurchaseMadeAfterTheStoreFileWasLost) {
    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    ASSERT_TRUE(player);
    std::string first;
    {
        // Records the identifier the store gives the purchase. The block ends the observation
        // before the queue is replaced further down.
        auto watch = queue->addTransactionObserver([&](PaymentQueue&, const PaymentQueue::Transactions& all) {
            for (const auto& transaction : all)
                first = transaction->transactionIdentifier();
        });
        buy(WKL_IAP::kSmallTreasure);
    }
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(queue->transactions().empty());
    // Puts back the note of a transaction that is already finished, as the kill would have left
    // it.
    platform::Defaults::standard().set(WKL_IAP::kCreditedKey, platform::PropertyValue::Array{first});
    ASSERT_TRUE(CloudUserDefaults::synchronize());

    helper.reset();
    queue.reset();
    // The file is removed while no queue is using it, so the restarted store knows nothing of
    // earlier transactions. If it handed out the same identifier again, the old note would match
    // and the player would get no gold for the new purchase.
    std::filesystem::remove(dir.path("store.plist"));
    restart();
    const int gold = player->currentGold();
    buy(WKL_IAP::kSmallTreasure);
    EXPECT_EQ(heard, std::vector<std::string>{"ProductPurchased SmallTreasure"});
    EXPECT_EQ(player->currentGold(), gold + WKL_IAP::amountForIndex(3)) << "the purchase after " << first;
    EXPECT_TRUE(queue->transactions().empty());
    // The shared defaults outlive this test, so the planted note is taken out again.
    platform::Defaults::standard().remove(WKL_IAP::kCreditedKey);
}

// The store helper of a game whose career is not loaded yet.
class NoCareerStore : public WKL_IAP {
protected:
    // Answers null even where asking for the shared career would load one.
    PilotPlayer* player() const override { return nullptr; }
};

// Nothing to credit it to: the purchase stays for the next start, and a store screen waiting on it hears
// that it is kept instead of waiting for good.
TEST_F(IAPHelperTest, APurchaseWithNoCareerLoadedIsKeptForTheNextStartAndSaidSo) {
    helper.reset();
    auto early = RefPtr<NoCareerStore>::make();
    ASSERT_TRUE(early->init(*queue));
    early->requestProducts();
    drain();
    heard.clear();
    std::string kept;
    // The fixture's own observers keep just the product's name, so a second one is needed to get
    // at the transaction's error text.
    auto failed =
        NotificationCenter::defaultCenter().observe(IAPHelper::kProductPurchaseFailed, [&](const auto& n) {
            if (const auto* transaction =
                    n.userInfo.at(IAPHelper::kObjectKey).template objectAs<platform::PaymentTransaction>())
                kept = transaction->errorDescription();
        });
    // The fixture's buy() goes through its own helper, which is null here, so the purchase is made
    // on the early one by hand.
    for (const auto& product : early->products().value_or(IAPHelper::Products{}))
        if (product->productIdentifier() == WKL_IAP::kLargeTreasure)
            early->buyProduct(product.get());
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"ProductPurchaseFailed LargeTreasure"});
    EXPECT_EQ(kept, WKL_IAP::kKeptForLaterText);
    EXPECT_EQ(queue->transactions().size(), 1u) << "left for the next start";
    // The early helper refers to the queue that restart() is about to destroy, so it must be gone
    // by then.
    early.reset();

    const int gold = GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold();
    heard.clear();
    restart();
    drain();
    EXPECT_EQ(heard, std::vector<std::string>{"ProductPurchased LargeTreasure"});
    // LargeTreasure is worth 10000 gold, credited now that a career is loaded.
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(), gold + 10000);
    EXPECT_TRUE(queue->transactions().empty());
}

} // namespace
