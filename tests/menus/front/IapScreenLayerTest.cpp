#include "menus/front/IapScreenLayer.h"
#include "TempDir.h"

#include "app/shell/LaunchedGame.h"
#include "app/shell/RootViewController.h"
#include "app/shell/WKL_IAP.h"
#include "career/CloudUserDefaults.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuTestSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/PaymentQueue.h"
#include "platform/core/ProductCatalogue.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/hud/ProgressHUD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using platform::PaymentQueue;

// The store screen over the story's host on the game's own store helper and payment queue, with the
// scheduler as its clock. Each test starts with no products and no pending transaction.
class IapScreenLayerTest : public MainMenuTest {
protected:
    void SetUp() override {
        // The game's store helper lives for the process: made before the count of live objects.
        store();
        // A machine with a connection, whatever this one has: the offline case sets WAKELOOP_NETWORK.
        platform::NetworkReachability::shared().setSource(
            [] { return std::uint32_t{platform::NetworkReachability::Reachable}; });
        MainMenuTest::SetUp();
        store()->setProducts(std::nullopt);
        drain();
        for (const auto& transaction : PaymentQueue::defaultQueue().transactions())
            PaymentQueue::defaultQueue().finishTransaction(transaction.get());
    }
    void TearDown() override {
        unsetenv("WAKELOOP_STORE");
        unsetenv("WAKELOOP_NETWORK");
        platform::NetworkReachability::shared().setSource(nullptr);
        if (_screen && _screen->parent())
            _screen->removeFromParentAndCleanup(true);
        _screen = nullptr;
        drain();
        store()->setProducts(std::nullopt);
        GlobalSettings::sharedInstance()->setIsInIAPTransaction(false);
        MainMenuTest::TearDown();
    }

    static WKL_IAP* store() { return WKL_IAP::sharedHelper(); }
    static void drain() {
        for (int i = 0; i < 4; ++i)
            platform::DispatchQueue::main().drain();
    }
    static void loadProducts() {
        store()->requestProducts();
        drain();
    }
    // A purchase the store delivers with or without a screen open.
    static void buyElsewhere(const std::string& identifier) {
        const IAPHelper::Products products = store()->products().value_or(IAPHelper::Products{});
        for (const auto& product : products)
            if (product->productIdentifier() == identifier)
                store()->buyProduct(product.get());
    }
    static PilotPlayer* player() { return GlobalDataManager::sharedInstance()->pilotPlayer(); }

    IapScreenLayer* open(bool tools) {
        _closes.clear();
        _screen = IapScreenLayer::layerFor(tools, [this](bool bought) { _closes.push_back(bought); });
        EXPECT_TRUE(_screen);
        _host->addChild(_screen.get());
        return _screen.get();
    }
    std::string hudText() const {
        const auto* hud = _screen->hud();
        return hud ? hud->labelText() + " / " + hud->detailsLabelText() : "none";
    }

    RefPtr<IapScreenLayer> _screen;
    std::vector<bool> _closes;
};

TEST_F(IapScreenLayerTest, PricesShowAtOnceWhenTheProductsAreLoadedEachScreenItsOwnPair) {
    loadProducts();
    for (const bool tools : {false, true}) {
        IapScreenLayer* screen = open(tools);
        EXPECT_EQ(hudText(), "none") << "no overlay when the products are there";
        // Index 0 large tools, 1 large gold, 2 small tools, 3 small gold.
        EXPECT_EQ(screen->priceLabel(1)->string(), "$2.99");
        EXPECT_EQ(screen->priceLabel(3)->string(), "$0.99");
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(screen->priceLabel(index)->visible(), tools == (index % 2 == 0)) << index;
        EXPECT_EQ(screen->smallAmount(), tools ? 100 : 3000);
        EXPECT_EQ(screen->largeAmount(), tools ? 350 : 10000);
        screen->close();
    }
}

TEST_F(IapScreenLayerTest, TheBalanceStandsTopLeftForGoldAndRightAlignedTopRightForTools) {
    loadProducts();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    IapScreenLayer* gold = open(false);
    EXPECT_EQ(gold->currencyLabel()->position(), (CGPoint{70, screen.height - 18}));
    EXPECT_EQ(gold->currencyLabel()->anchorPoint(), (CGPoint{0.5f, 0.5f})) << "centred there";
    EXPECT_EQ(gold->currencySprite()->position(), (CGPoint{20, screen.height - 20}));
    gold->close();
    IapScreenLayer* tools = open(true);
    EXPECT_EQ(tools->currencyLabel()->anchorPoint(), (CGPoint{1, 0.5f}));
    EXPECT_EQ(tools->currencyLabel()->position(), (CGPoint{screen.width - 5, screen.height - 18}));
    EXPECT_LT(tools->currencySprite()->position().x,
              screen.width - 5 - tools->currencyLabel()->contentSize().width);
}

// Each offer's amount ("3000 x") is followed by the currency's icon, centred 13 points past its end.
TEST_F(IapScreenLayerTest, EachAmountIsFollowedByItsCurrencysIconCentredThirteenPointsOn) {
    for (const bool tools : {false, true}) {
        IapScreenLayer* screen = open(tools);
        WKLWindow* window = screen->backWindow();
        int amounts = 0;
        for (const RefPtr<VLNode>& child : window->children()) {
            const auto* amount = dynamic_cast<const VLLabelBMFont*>(child.get());
            if (!amount || amount->string().find(" x") == std::string::npos)
                continue;
            ++amounts;
            const VLSprite* icon = nullptr;
            for (const RefPtr<VLNode>& other : window->children())
                if (auto* sprite = dynamic_cast<const VLSprite*>(other.get());
                    sprite && std::abs(sprite->position().y - (amount->position().y - 2)) < 0.01f)
                    icon = sprite;
            ASSERT_NE(icon, nullptr) << amount->string();
            EXPECT_EQ(icon->anchorPoint(), (CGPoint{0.5f, 0.5f})) << amount->string();
            EXPECT_FLOAT_EQ(icon->position().x,
                            amount->position().x + amount->contentSize().width * amount->scale() + 13)
                << amount->string();
        }
        EXPECT_EQ(amounts, 2);
        screen->close();
    }
}

// The close button stands at the window's top right, left of its top-right corner piece and two points
// clear of it (four on the tablet): ten points in, as the window was drawn for, it lay on the piece's rivet.
TEST_F(IapScreenLayerTest, TheCloseButtonStandsClearOfTheWindowsTopRightCornerPiece) {
    for (const auto kind : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        const float k = kind == platform::DeviceProfile::Kind::Tablet ? 2 : 1;
        IapScreenLayer* screen = open(false);
        const WKLWindow* window = screen->backWindow();
        const VLSprite* corner = window->piece(WKLWindow::Piece::TopRight);
        ASSERT_TRUE(corner && screen->closeButton());
        // Both in the window's points: the menu stands at its origin.
        const CGRect piece = corner->boundingBox();
        const CGRect button = screen->closeButton()->boundingBox();
        EXPECT_FLOAT_EQ(piece.minX() - button.maxX(), 2 * k);
        EXPECT_FLOAT_EQ(button.maxY(), window->contentSize().height - 6 * k) << "at the top, as before";
        screen->close();
    }
}

TEST_F(IapScreenLayerTest, LoadingTimesOutAfterSixtySecondsAndALaterPurchaseStillCredits) {
    setenv("WAKELOOP_STORE", "offline", 1); // the products request fails: nothing answers
    IapScreenLayer* screen = open(false);
    EXPECT_EQ(hudText(), "Loading... / ");
    wait(59);
    EXPECT_EQ(hudText(), "Loading... / ");
    wait(1.1f);
    EXPECT_EQ(hudText(), "Timeout / Please try again later");
    // Presses do nothing while the store has given no products.
    screen->pressSmallOffer();
    drain();
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());

    unsetenv("WAKELOOP_STORE");
    loadProducts();
    const int gold = player()->currentGold();
    screen->buy(3);
    EXPECT_EQ(hudText(), "Processing... / ");
    EXPECT_TRUE(GlobalSettings::sharedInstance()->isInIAPTransaction());
    drain();
    EXPECT_EQ(player()->currentGold(), gold + 3000);
    EXPECT_EQ(screen->currencyLabel()->string(), std::to_string(gold + 3000));
    EXPECT_EQ(hudText(), "none");
    EXPECT_FALSE(GlobalSettings::sharedInstance()->isInIAPTransaction());
    wait(61);
    EXPECT_EQ(hudText(), "none") << "the products' answer cancelled the timeout";
}

// A screen that leaves the stage uncleaned (as under a scene pushed over its own) takes its overlay along and
// drops its delayed calls with it: back on the stage, none scheduled before the exit runs.
TEST_F(IapScreenLayerTest, NoDelayedCallFromBeforeAnExitRunsAfterIt) {
    const auto leaveAndComeBack = [this](IapScreenLayer* screen) {
        screen->removeFromParentAndCleanup(false);
        EXPECT_EQ(hudText(), "none");
        _host->addChild(screen);
    };
    // The overlay each second for `seconds`, where it first differs from `expected`.
    const auto watch = [this](float seconds, const std::string& expected) {
        std::string shown = expected;
        for (int second = 0; second < seconds && shown == expected; ++second) {
            wait(1);
            shown = hudText();
        }
        return shown;
    };

    // The products' timeout, 30 s from its end at the exit: no "Timeout" for a request shown no more.
    setenv("WAKELOOP_STORE", "offline", 1); // the products request fails: nothing answers
    IapScreenLayer* screen = open(false);
    ASSERT_EQ(hudText(), "Loading... / ");
    wait(30);
    leaveAndComeBack(screen);
    EXPECT_EQ(watch(61, "none"), "none") << "the timeout scheduled before the exit ran after it";
    screen->close();
    unsetenv("WAKELOOP_STORE");

    // The end of the no-connection message, 1.5 s from it at the exit: it must not take down the overlay
    // of a purchase begun since.
    loadProducts();
    setenv("WAKELOOP_NETWORK", "offline", 1);
    screen = open(false);
    ASSERT_EQ(hudText(), "Failed / An internet connection is required :(");
    wait(1);
    leaveAndComeBack(screen);
    unsetenv("WAKELOOP_NETWORK");
    screen->buy(3);
    EXPECT_EQ(watch(3, "Processing... / "), "Processing... / ")
        << "the message's end scheduled before the exit ran after it";
}

TEST_F(IapScreenLayerTest, APurchaseWaitsForItsAnswerHoweverLong) {
    loadProducts();
    IapScreenLayer* screen = open(true);
    const int tools = player()->currentTool();
    // The answer comes late: the queue is left alone meanwhile.
    screen->buy(2);
    ASSERT_EQ(hudText(), "Processing... / ");
    wait(90);
    EXPECT_EQ(hudText(), "Processing... / ") << "no timeout while the purchase is under way";
    drain();
    EXPECT_EQ(hudText(), "none");
    EXPECT_TRUE(screen->hasBought());
    EXPECT_EQ(player()->currentTool(), tools + 100);
}

TEST_F(IapScreenLayerTest, NoInternetShowsItsMessageForTwoAndAHalfSeconds) {
    setenv("WAKELOOP_NETWORK", "offline", 1);
    testing::internal::CaptureStderr();
    IapScreenLayer* screen = open(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No internet connection!"), std::string::npos);
    EXPECT_EQ(hudText(), "Failed / An internet connection is required :(");
    EXPECT_FALSE(store()->request()) << "the store is not asked";
    wait(2.4f);
    EXPECT_NE(hudText(), "none");
    wait(0.2f);
    EXPECT_EQ(hudText(), "none");
    screen->pressLargeOffer();
    EXPECT_EQ(hudText(), "none");
}

TEST_F(IapScreenLayerTest, CancelShowsNothingAndAFailureTheErrorWindow) {
    loadProducts();
    const int gold = player()->currentGold();
    for (const char* mode : {"cancel", "fail"}) {
        setenv("WAKELOOP_STORE", mode, 1);
        IapScreenLayer* screen = open(false);
        screen->pressLargeOffer();
        drain();
        EXPECT_EQ(hudText(), "none") << mode;
        EXPECT_EQ(screen->errorWindow() != nullptr, std::string(mode) == "fail") << mode;
        if (WKLWindow* error = screen->errorWindow()) {
            EXPECT_EQ(error->text().rfind("Error!\n", 0), 0u) << error->text();
        }
        EXPECT_FALSE(screen->hasBought());
        screen->close();
    }
    EXPECT_EQ(player()->currentGold(), gold);
    EXPECT_EQ(_closes, std::vector<bool>{false});
}

TEST_F(IapScreenLayerTest, APurchaseOfTheOtherCurrencyIsCreditedByItsOwnProduct) {
    loadProducts();
    const int gold = player()->currentGold(), tools = player()->currentTool();
    IapScreenLayer* screen = open(true);
    // LargeTreasure finishes while the tools screen is open (bought elsewhere, delivered now).
    buyElsewhere(WKL_IAP::kLargeTreasure);
    drain();
    EXPECT_EQ(player()->currentGold(), gold + 10000);
    EXPECT_EQ(player()->currentTool(), tools);
    EXPECT_TRUE(screen->hasBought());
    screen->close();
    EXPECT_EQ(_closes, std::vector<bool>{true});
}

TEST_F(IapScreenLayerTest, APurchaseWithNoScreenIsCreditedAndSavedBeforeItIsFinished) {
    loadProducts();
    const int tools = player()->currentTool();
    bool savedFirst = false;
    auto heard =
        platform::NotificationCenter::defaultCenter().observe(IAPHelper::kProductPurchased, [&](const auto&) {
            platform::Defaults onDisk(platform::Defaults::standard().path());
            savedFirst = !PaymentQueue::defaultQueue().transactions().empty() &&
                         onDisk.snapshot() == platform::Defaults::standard().snapshot() &&
                         onDisk.contains(WKL_IAP::kCreditedKey);
        });
    buyElsewhere(WKL_IAP::kSmallToolBox);
    drain();
    EXPECT_TRUE(savedFirst);
    EXPECT_EQ(player()->currentTool(), tools + 100);
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
    EXPECT_FALSE(platform::Defaults::standard().contains(WKL_IAP::kCreditedKey)) << "forgotten once finished";
}

TEST_F(IapScreenLayerTest, OnlyTheStoresOwnProductsAreBoughtAndCredited) {
    // A catalogue without the small treasure: its offer buys nothing, and nothing reaches past the list.
    IAPHelper::Products products;
    const auto catalogue =
        platform::ProductCatalogue::load(platform::ProductCatalogue::defaultPath(), nullptr);
    ASSERT_TRUE(catalogue);
    for (const auto& product : *catalogue)
        if (product->productIdentifier() != WKL_IAP::kSmallTreasure)
            products.push_back(product);
    store()->setProducts(products);
    IapScreenLayer* screen = open(false);
    screen->pressSmallOffer();
    EXPECT_EQ(hudText(), "none");
    EXPECT_FALSE(GlobalSettings::sharedInstance()->isInIAPTransaction());
    // A notification of a product this game does not sell.
    const int gold = player()->currentGold();
    screen->productPurchased("GoldenAnchor");
    EXPECT_FALSE(screen->hasBought());
    EXPECT_EQ(player()->currentGold(), gold);
}

TEST_F(IapScreenLayerTest, ATransactionDeliveredAgainAtStartIsCreditedOnce) {
    TempDir dir;
    const auto catalogue =
        platform::ProductCatalogue::load(platform::ProductCatalogue::defaultPath(), nullptr);
    ASSERT_TRUE(catalogue);
    const int gold = player()->currentGold();
    for (const bool creditedBeforeTheStop : {true, false}) {
        // The game stopped with the purchase unfinished; after crediting it, or before.
        auto queue = std::make_unique<PaymentQueue>(dir.path("store.plist"),
                                                    platform::ProductCatalogue::defaultPath());
        queue->addPayment(*catalogue->at(3));
        drain();
        ASSERT_EQ(queue->transactions().size(), 1u);
        if (creditedBeforeTheStop)
            platform::Defaults::standard().set(
                WKL_IAP::kCreditedKey,
                platform::PropertyValue::Array{queue->transactions()[0]->transactionIdentifier()});
        auto helper = RefPtr<WKL_IAP>::make();
        ASSERT_TRUE(helper->init(*queue));
        drain();
        EXPECT_TRUE(queue->transactions().empty());
        EXPECT_EQ(player()->currentGold(), gold + (creditedBeforeTheStop ? 0 : 3000));
        EXPECT_FALSE(platform::Defaults::standard().contains(WKL_IAP::kCreditedKey));
    }
}

// The game as launched, where the store screen's overlay hangs on the root view, over every scene.
class IapScreenInGameTest : public LaunchedGame {
protected:
    void SetUp() override {
        platform::NetworkReachability::shared().setSource(
            [] { return std::uint32_t{platform::NetworkReachability::Reachable}; });
        LaunchedGame::SetUp();
        // Past the loading screen, whose preload asked for the products: the career is loaded.
        frames(2);
        settle();
    }
    void TearDown() override {
        settle();
        LaunchedGame::TearDown();
        platform::NetworkReachability::shared().setSource(nullptr);
        GlobalSettings::sharedInstance()->setIsInIAPTransaction(false);
        // The store helper outlives the launch: the products the loading screen asked for go with it.
        WKL_IAP::sharedHelper()->setProducts(std::nullopt);
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            platform::DispatchQueue::main().drain();
            frame();
        }
    }
    static RootViewController* root() { return AppDelegate::getViewController(); }
    static std::string overlay() {
        const auto* hud = dynamic_cast<const ProgressHUD*>(root()->hud());
        return hud ? hud->labelText() : "none";
    }
};

// A screen that goes without its close button (its scene replaced while a purchase runs) takes its overlay
// along; the purchase is still credited when the store answers.
TEST_F(IapScreenInGameTest, TheOverlayGoesWithAScreenWhoseSceneIsReplaced) {
    ASSERT_NE(root(), nullptr);
    ASSERT_TRUE(WKL_IAP::sharedHelper()->products());
    VLScene* scene = VLScene::node();
    WeakRef<IapScreenLayer> screen(IapScreenLayer::layerFor(false, [](bool) {}));
    ASSERT_TRUE(screen.get());
    scene->addChild(screen.get());
    _director->replaceScene(scene);
    frames(2);
    const int gold = GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold();
    screen.get()->buy(3);
    ASSERT_EQ(overlay(), "Processing...");
    _director->replaceScene(VLScene::node());
    frames(2);
    EXPECT_EQ(screen.get(), nullptr);
    EXPECT_EQ(overlay(), "none") << "the overlay outlived its screen";
    settle();
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(), gold + 3000);
}

} // namespace
