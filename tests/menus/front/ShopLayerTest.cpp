/*
 * Tests the shop from its plain rules up to a purchase that has to survive a killed process. The
 * first tests call static functions with numbers; the rest build the main menu on the shop, put a
 * boat on the carousel, set a balance, ask, and answer the question through the shop's own
 * callback. The pilot, the settings, the sounds and the store helper are shared by the whole
 * process, so the fixtures bring them to a known state before and after. Credits from the store
 * arrive through the main dispatch queue and show only once it is drained.
 */
#include "menus/front/MainMenuTestSupport.h"

#include "ForkedChild.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/WKL_IAP.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestStat.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/Event.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/UnlockingCriteria.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/IapScreenLayer.h"
#include "menus/front/ShopLayer.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NetworkReachability.h"
#include "platform/core/Paths.h"
#include "platform/core/PaymentQueue.h"
#include "story/ConversationWindow.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include "support/ScreenBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace {

// Fetched anew at each use, so no test holds on to a pilot across a change of career.
PilotPlayer* player() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

// Reaches an exact balance through the difference: from 50 to 30 it spends 20, from 50 to 80 it
// adds 30, and at the target it adds 0. The cast to void gives both branches of the conditional
// the same type.
void setGold(int gold) {
    const int now = player()->currentGold();
    now > gold ? (void)player()->spendGold(now - gold) : player()->addGold(gold - now);
}

// The same by difference for tools. It changes the pilot alone, so a test that has the shop open
// must refresh the shown boat or part before it looks at the buttons.
void setTools(int tools) {
    const int now = player()->currentTool();
    now > tools ? (void)player()->spendTool(now - tools) : player()->addTool(tools - now);
}

TEST(ShopRules, TheButtonsFollowOwnershipLockGoldAndLicence) {
    using B = ShopLayer::BoatButtons;
    struct Case {
        bool owned, current, locked;
        int gold, price;
        bool licence;
        B expected;
    };
    // The expected flags read, in order: Buy, one that is set with either Buy or More, Select,
    // More, and the requirement. The rows also fix what wins: a lock hides Buy though 500 gold
    // covers a price of 100, and a missing licence hides all five, owned or not. In the last row
    // -5 is less than 0, so even a free boat counts as too dear.
    const Case cases[] = {
        {false, false, false, 100, 100, true, {true, true, false, false, false}},   // price == gold: Buy
        {false, false, false, 99, 100, true, {false, true, false, true, false}},    // short: More
        {true, true, false, 0, 100, true, {false, false, false, false, false}},     // current of its class
        {true, false, false, 0, 100, true, {false, false, true, false, false}},     // another owned: Select
        {false, false, true, 500, 100, true, {false, false, false, false, true}},   // locked: requirement
        {true, false, false, 500, 100, false, {false, false, false, false, false}}, // no licence, owned
        {false, false, false, 500, 100, false, {false, false, false, false, false}},
        {false, false, false, -5, 0, true, {false, true, false, true, false}}, // a negative balance is short
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopLayer::buttonsFor(c.owned, c.current, c.locked, c.gold, c.price, c.licence), c.expected)
            << c.owned << c.current << c.locked << " " << c.gold << "/" << c.price << " " << c.licence;
}

TEST(ShopRules, UpgradesAreOfferedToOwnersWithUpgradesLeft) {
    using O = ShopLayer::PartOffer;
    // The arguments are ownership, upgrades left, tools and price; the result is Upgrade, then
    // More. Two tools for a price of 2 give Upgrade, one tool gives More. With no upgrades left or
    // no ownership, 99 tools still give neither.
    EXPECT_EQ(ShopLayer::offerFor(true, 1, 2, 2), (O{true, false}));
    EXPECT_EQ(ShopLayer::offerFor(true, 1, 1, 2), (O{false, true}));
    EXPECT_EQ(ShopLayer::offerFor(true, 0, 99, 2), (O{false, false})) << "at the maximum";
    EXPECT_EQ(ShopLayer::offerFor(false, 3, 99, 2), (O{false, false})) << "a boat not owned";
}

TEST(ShopRules, StatBarsSpanBaseGainAndPotential) {
    // Base 50, total 60, fully upgraded 75 on a bar from 100, 90 long.
    ShopLayer::StatRow row = ShopLayer::statRowFor(50, 60, 75, 100, 90);
    // A value maps to left + value * length / 100. Base 50 gives 100 + 45 = 145, total 60 gives
    // 154, and the full upgrade of 75 gives 167.5. Green ends at the base and blue starts there.
    EXPECT_FLOAT_EQ(row.green, 145);
    EXPECT_FLOAT_EQ(row.blueLeft, 145);
    EXPECT_FLOAT_EQ(row.blueRight, 154);
    EXPECT_FLOAT_EQ(row.yellow, 167.5f);
    // A part lowering the stat: blue runs back from the base to the total, over the green.
    row = ShopLayer::statRowFor(50, 40, 50, 100, 90);
    // The left end stays on the base even when the total is lower: 50 gives 145 and 40 gives 136,
    // so the right end is the smaller number. Code that draws the blue bar must accept its ends in
    // this order.
    EXPECT_FLOAT_EQ(row.blueLeft, 145);
    EXPECT_FLOAT_EQ(row.blueRight, 136);
    // Above 100 draws past the bar.
    EXPECT_FLOAT_EQ(ShopLayer::statRowFor(120, 120, 120, 0, 100).green, 120);
}

class ShopTest : public MainMenuTest {
protected:
    // The career outlives the test, so what a test leaves in it is made before the count and put back
    // after: a career that passed the class-C licence and owns boat 0, its current one.
    void SetUp() override {
        // The defaults are emptied before the story and the career are set up, so nothing stored
        // by an earlier test is read into them.
        clearDefaults();
        registerCareerCoders();
        installStory();
        ownBoatZero();
        MainMenuTest::SetUp();
    }

    void TearDown() override {
        // Boats and gold a test left on the pilot are dropped before the base class takes the
        // fixture down and compares its counts.
        ownBoatZero();
        MainMenuTest::TearDown();
    }

    // Returns void so that the ASSERT macros may be used. A failed one leaves this function alone;
    // the caller goes on.
    static void ownBoatZero() {
        PilotPlayer* pilot = player();
        pilot->reset();
        RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        ASSERT_TRUE(info->initWithRoza(-1, 0));
        pilot->addLeagueInfo(info.get(), 0);
        ASSERT_TRUE(pilot->addRoza(RozaStats::createRozaStatsFromType(0)));
        // The boat is made current after it was added, since the pilot has to own what he sails.
        ASSERT_TRUE(pilot->setCurrentRoza(0));
        // Completes the class-C licence. Many tests look for a boat whose licence is completed and
        // would find none to buy without it.
        licenses(0)->unlockAll();
        ASSERT_TRUE(licenses(0)->isCompleted());
    }

    ShopLayer* openShop() {
        // Both settings have to be in place before build, which picks the screen to come up from
        // them. The expectation below confirms that it was the shop.
        ProfileSettings::sharedInstance()->setIsTutoOver(true);
        ProfileSettings::sharedInstance()->setMenuSettings(5, 1);
        MainMenuLayer* menu = build();
        EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kShop);
        // Gives the opening animation time to end, so positions and visibility are read at rest.
        wait(0.6f);
        return menu->shopLayer();
    }

    // The first class C boat on the carousel that the player does not own and may buy for gold.
    static VLMenuItemRoza* firstBoatForSale(ShopLayer* shop) {
        for (const RefPtr<VLMenuItemRoza>& candidate : shop->items())
            if (RozaStats* roza = candidate->rozaStats();
                roza->rozaInfos().rozaClass == 1 && !player()->hasRoza(roza) && !roza->isLocked() &&
                roza->rozaInfos().goldValue > 0 && roza->isLicenseCompleted())
                return candidate.get();
        // Null when no boat meets all the conditions; callers assert on it before use. A candidate
        // must also cost more than 0, so that one coin less is a balance too short.
        return nullptr;
    }

    // The first of the shown boat's slots whose part can still be upgraded.
    static WKLSlot* firstUpgradableSlot(ShopLayer* shop) {
        // A boat need not fill all its slots, so both a missing slot and a slot without equipment
        // are passed over.
        for (int i = 0; i < ShopLayer::kSlotCount; ++i)
            if (WKLSlot* slot = shop->slot(i);
                slot && slot->equipment() && slot->equipment()->nbUpgradeLeft() > 0)
                return slot;
        return nullptr;
    }

    static VLMenuItemRoza* itemOfType(ShopLayer* shop, int type) {
        for (const RefPtr<VLMenuItemRoza>& item : shop->items())
            if (item->rozaStats()->rozaInfos().rozaType == type)
                return item.get();
        return nullptr;
    }

    // The carousel shows the boat of that type.
    static VLMenuItemRoza* show(ShopLayer* shop, int type) {
        VLMenuItemRoza* item = itemOfType(shop, type);
        EXPECT_NE(item, nullptr);
        // The carousel jumps without animation, and the selection handler is then called directly.
        // That works out prices and buttons anew even for the boat already shown, which is why
        // tests call show again after they change the gold.
        shop->boatsMenu()->moveToItemInstantly(item);
        shop->rozaSelected(item, false);
        return item;
    }

    // Answers the open question as its Yes or No button would. The callback is a parameter because
    // buying and upgrading have separate ones but share the window.
    static void answer(ShopLayer* shop, bool yes, void (ShopLayer::*callback)(VLNode*, int)) {
        // Holds a reference of its own: the callback may make the shop let go of the window, which
        // is still needed for the removal below.
        const RefPtr<WKLWindow> window(shop->confirmationWindow());
        ASSERT_NE(window, nullptr);
        (shop->*callback)(nullptr, yes ? WKLWindow::kYesData : WKLWindow::kNoData);
        // The window goes after the callback has run, so the callback finds it in place as it
        // would after a real press.
        window->removeFromParentAndCleanup(true);
    }
};

TEST_F(ShopTest, TheCarouselHoldsEveryBoatInMenuOrder) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const std::vector<int> order = RozaStats::RozaOrderForMenu();
    ASSERT_EQ(shop->items().size(), order.size());
    // Compared place by place, so a boat that is missing, doubled or moved shows up at its index.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(shop->items()[i]->rozaStats()->rozaInfos().rozaType, order[i]);
    EXPECT_EQ(shop->currentItem(), shop->items().front().get()) << "a new profile starts on type 0";
    EXPECT_EQ(shop->currentItem()->rozaStats()->rozaInfos().rozaType, 0);
}

TEST_F(ShopTest, BuyingChargesOnceAndSavesAndNeverChargesAnOwnedBoatOrAShortBalance) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // A class-C boat not owned and not locked.
    VLMenuItemRoza* item = nullptr;
    for (const RefPtr<VLMenuItemRoza>& candidate : shop->items()) {
        RozaStats* roza = candidate->rozaStats();
        if (roza->rozaInfos().rozaClass == 1 && !player()->hasRoza(roza) && !roza->isLocked() &&
            roza->rozaInfos().goldValue > 0 && roza->isLicenseCompleted()) {
            item = candidate.get();
            break;
        }
    }
    ASSERT_NE(item, nullptr) << "the career has a class-C boat to buy";
    const int price = item->rozaStats()->rozaInfos().goldValue;
    // One coin short is the nearest balance that must be refused, so a comparison that is off by
    // one is caught here.
    setGold(price - 1);
    show(shop, item->rozaStats()->rozaInfos().rozaType);
    EXPECT_FALSE(shop->buyButton()->visible());
    EXPECT_TRUE(shop->buyMoreButton()->visible());
    // The question and the purchase check the balance separately: askBuy must open no window, and
    // buyRoza, called directly, must refuse and leave the gold as it was.
    shop->askBuy();
    EXPECT_EQ(shop->confirmationWindow(), nullptr) << "no question without the gold";
    EXPECT_FALSE(shop->buyRoza());
    EXPECT_EQ(player()->currentGold(), price - 1);

    setGold(price);
    // Selecting the boat again brings the buttons up to date with the new balance, which now
    // equals the price exactly.
    shop->rozaSelected(item, false);
    ASSERT_TRUE(shop->buyButton()->visible());
    shop->askBuy();
    EXPECT_EQ(shop->opacity(), ShopLayer::kModalOpacity);
    answer(shop, true, &ShopLayer::afterBuyConfirmation);
    EXPECT_EQ(player()->currentGold(), 0);
    EXPECT_TRUE(player()->hasRoza(item->rozaStats()));
    // Buying also makes the boat the current one of its class, so neither Buy nor Select is left
    // to show.
    EXPECT_EQ(player()->currentRozaTypeFor(1), item->rozaStats()->rozaInfos().rozaType);
    EXPECT_TRUE(StoryCoordinator::current()->hasDoneConvo(ShopLayer::kInCampaignConvo));
    EXPECT_EQ(shop->opacity(), 0);
    EXPECT_FALSE(shop->buyButton()->visible());
    EXPECT_FALSE(shop->selectButton()->visible()) << "the bought boat is its class's current one";
    // Class 1 of the boats goes with event category 0: the race link below lands on the first
    // event of bundle 0.
    EXPECT_EQ(shop->overrideQuickLinkCategory(), 0);

    // Twice the price is there, so a refusal can come from the ownership alone and not from a
    // short balance.
    setGold(price * 2);
    EXPECT_FALSE(shop->buyRoza()) << "an owned boat is never charged";
    EXPECT_EQ(player()->currentGold(), price * 2);

    // The race link opens the bought class's events once, then the last event's bundle.
    ProfileSettings::sharedInstance()->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "",
                                               events(2)->events().front().get(), true);
    // The last event set above belongs to bundle 2. Landing on bundle 0 shows that the purchase's
    // override wins over it, and -1 afterwards that it is used up.
    shop->goToEvents();
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().event.get(),
              events(0)->events().front().get());
    EXPECT_EQ(shop->overrideQuickLinkCategory(), -1);
}

// The gold can run short, or the boat be owned, while the question is up: the answer "yes" buys nothing
// then, and the shop neither sounds nor acts as if it had.
TEST_F(ShopTest, APurchaseRefusedAfterTheQuestionSoundsRefusedAndLeavesTheRaceLinkAlone) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* item = firstBoatForSale(shop);
    ASSERT_NE(item, nullptr);
    const int price = item->rozaStats()->rozaInfos().goldValue;
    const int current = player()->currentRozaTypeFor(1);
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool owned;
    };
    // The order matters: the second case gives the boat to the pilot for good, while the first
    // needs it not yet owned.
    const Case cases[] = {
        {"the gold ran short", [price] { setGold(price - 1); }, false},
        {"the boat was bought elsewhere", [item] { ASSERT_TRUE(player()->addRoza(item->rozaStats())); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGold(price);
        show(shop, item->rozaStats()->rozaInfos().rozaType);
        shop->askBuy();
        ASSERT_NE(shop->confirmationWindow(), nullptr);
        // Runs between the question and the answer, so the check made when the question was asked
        // no longer holds when Yes arrives.
        c.meanwhile();
        // Read after the interruption, as the first case lowers the gold itself; from here on the
        // answer must not change it.
        const int gold = player()->currentGold();
        // Clears the sounds still noted from opening the shop and asking, so the two entries
        // checked below speak for the answer alone.
        WKLSounds::sharedInstance()->stopAllEffect();
        answer(shop, true, &ShopLayer::afterBuyConfirmation);
        EXPECT_NE(WKLSounds::sharedInstance()->aluArray()[ShopLayer::kSoundRefused], 0u);
        EXPECT_EQ(WKLSounds::sharedInstance()->aluArray()[ShopLayer::kSoundStore], 0u) << "no bought sound";
        EXPECT_EQ(player()->currentGold(), gold);
        EXPECT_EQ(player()->hasRoza(item->rozaStats()), c.owned);
        // In the second case the boat is owned by now, yet a refused purchase must not make it the
        // class's current one either.
        EXPECT_EQ(player()->currentRozaTypeFor(1), current) << "the class keeps its boat";
        EXPECT_EQ(shop->overrideQuickLinkCategory(), -1) << "the race link is not pointed at the class";
        EXPECT_EQ(shop->confirmationWindow(), nullptr);
        EXPECT_EQ(shop->opacity(), 0);
    }
}

// The race link leaves the shop for the events screen, which stands where the shop's buttons were.
TEST_F(ShopTest, TheRaceLinkTakesEveryButtonOfTheShopAwayWithIt) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* dear = nullptr;
    // Keeps the last boat that fits, as there is no break; which one it is does not matter to the
    // test.
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (RozaStats* roza = item->rozaStats(); !player()->hasRoza(roza) && !roza->isLocked() &&
                                                 roza->isLicenseCompleted() &&
                                                 roza->rozaInfos().goldValue > 0)
            dear = item.get();
    ASSERT_NE(dear, nullptr);
    // With no gold, a boat that costs something shows More, so at least that button was on the
    // screen before the link is pressed.
    setGold(0);
    show(shop, dear->rozaStats()->rozaInfos().rozaType);
    ASSERT_TRUE(shop->buyMoreButton()->visible());
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    // Makes sure that the link starts on the screen. Without it, the check that it ends above the
    // screen could pass with no move at all.
    ASSERT_LT(shop->raceLink()->position().y, screen.height + 1);
    shop->goToEvents();
    EXPECT_FALSE(shop->visible());
    // Hidden buttons are checked too: one left in place would lie over the events screen as soon
    // as it was made visible. The y axis points up, so a top edge under 0 puts the whole button
    // below the screen.
    for (VLMenuItemSprite* button :
         {shop->backButton(), shop->buyButton(), shop->buyMoreButton(), shop->selectButton()})
        EXPECT_LT(screenBoxOf(*button).maxY(), 0) << "below the screen";
    EXPECT_GT(screenBoxOf(*shop->raceLink()).minY(), screen.height) << "above the screen";
}

// A boat whose class licence is missing says so in the Information window; the next boat has its stats.
TEST_F(ShopTest, TheLicenceWarningGoesWithTheBoatItIsAbout) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* unlicensed = nullptr;
    // The test on the pointer keeps the first boat found, though the loop runs to the end.
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (!unlicensed && !item->rozaStats()->isLicenseCompleted())
            unlicensed = item.get();
    ASSERT_NE(unlicensed, nullptr) << "a career with only the class-C licence";
    show(shop, unlicensed->rozaStats()->rozaInfos().rozaType);
    EXPECT_TRUE(shop->infoLabel()->visible());
    std::string warning = shop->infoLabel()->string();
    // The label breaks its text to fit the window. With the breaks turned into spaces, the
    // comparison holds wherever they fall.
    std::replace(warning.begin(), warning.end(), '\n', ' ');
    EXPECT_EQ(warning, "You need to pass your license first!");
    EXPECT_FALSE(shop->statsContainer()->visible());
    // Type 0 is the boat the fixture gave the pilot, in the class whose licence he has, so its
    // stats must replace the warning.
    show(shop, 0);
    EXPECT_FALSE(shop->infoLabel()->visible());
    EXPECT_TRUE(shop->statsContainer()->visible());
}

// The achievements the shop's career may have earned are brought up to date every 3 s, shown or not.
TEST_F(ShopTest, TheAchievementsAreRefreshedEveryThreeSecondsEvenWhileTheShopIsHidden) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    shop->hideMenuInstantly();
    ASSERT_FALSE(shop->visible());
    AchievementHandler* handler = AchievementHandler::sharedInstance();
    // A refresh writes a count, which cannot be negative, so -1 marks that none has run yet.
    handler->mGoldTrophyCompleted = -1;
    // Just over one period of 3 s: long enough for one refresh, whatever the length of the frames.
    wait(3.1f);
    EXPECT_GE(handler->mGoldTrophyCompleted, 0) << "refreshed while hidden";
    // The facts hold the career's boats, which the next test's career must not find alive.
    handler->mRozaOwned.clear();
    handler->mBestStatRozaAll = nullptr;
}

TEST_F(ShopTest, TheRaceLinkFallsBackOnTheLastEventThenOnBundleZero) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // Makes an event of bundle 2 the last one, so that the fallback on it can be told from the
    // fallback on bundle 0.
    ProfileSettings::sharedInstance()->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "",
                                               events(2)->events().front().get(), true);
    shop->goToEvents();
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().event.get(),
              events(2)->events().front().get());
    // Drops the last event, which leaves the link nothing to go back to but bundle 0.
    ProfileSettings::sharedInstance()->resetGameSettings();
    ProfileSettings::sharedInstance()->setMenuSettings(5, 1);
    // The first use of the link left the shop, so the menu is shown again before it is pressed a
    // second time.
    _menu->showMenu();
    shop->goToEvents();
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().event.get(),
              events(0)->events().front().get());
}

TEST_F(ShopTest, UpgradesChargeTheShownPriceOnlyWhenTheyHappen) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const int type = player()->currentRozaTypeFor(1);
    ASSERT_GE(type, 0) << "the career owns a class-C boat";
    show(shop, type);
    // The first slot with a part that has two upgrades left.
    int index = -1;
    // The loop ends once an index is found. Two upgrades must be left because one is bought below
    // and a second has to be on offer after it.
    for (int i = 0; i < ShopLayer::kSlotCount && index < 0; ++i)
        if (WKLSlot* slot = shop->slot(i);
            slot && slot->equipment() && slot->equipment()->nbUpgradeLeft() >= 2)
            index = i;
    ASSERT_GE(index, 0);
    // Keeps the slot alive while the shop is free to rebuild its slots, as the pointer is used
    // across several calls.
    RefPtr<WKLSlot> held(shop->slot(index));
    WKLSlot* slot = held.get();
    EquipmentItem* item = slot->equipment();
    // The price grows by one tool with each upgrade done: a part of base cost 2 with one upgrade
    // costs 3, and 4 after the next.
    const int cost = item->upgradeCost() + item->nbUpgrade();
    setTools(cost - 1);
    // A touch on a menu item first highlights it and then activates it, so the test makes both
    // calls in that order.
    slot->selected();
    slot->activate();
    EXPECT_EQ(shop->selectedSlot(), slot);
    EXPECT_TRUE(shop->partsContainer()->visible());
    EXPECT_FALSE(shop->upgradeButton()->visible());
    EXPECT_TRUE(shop->upgradeMoreButton()->visible()) << "short of tools";
    EXPECT_EQ(shop->toolPriceLabel()->string(), std::to_string(cost));
    // A touch elsewhere returns to the boat; the slot goes out.
    EXPECT_FALSE(shop->vlTouchBegan(nullptr, nullptr));
    EXPECT_EQ(shop->selectedSlot(), nullptr);
    EXPECT_TRUE(shop->statsContainer()->visible());
    // Slot and part are fetched again, since returning to the boat may have put others in their
    // place.
    slot = shop->slot(index);
    item = slot->equipment();
    slot->selected();
    slot->activate();

    // Exactly enough for this upgrade and the next. With a cost of 3 that is 7 tools: 3 are spent,
    // and the 4 left match the new price of 4.
    setTools(cost + cost + 1);
    // setTools does not go through the shop, so the part's window is worked out again to bring
    // Upgrade in place of More.
    shop->updatePartsWindow(item);
    ASSERT_TRUE(shop->upgradeButton()->visible());
    const int before = item->nbUpgrade();
    shop->askUpgrade();
    answer(shop, true, &ShopLayer::afterUpgradeConfirmation);
    EXPECT_EQ(item->nbUpgrade(), before + 1);
    EXPECT_EQ(player()->currentTool(), cost + 1);
    EXPECT_EQ(shop->toolPriceLabel()->string(), std::to_string(cost + 1)) << "one tool more per upgrade";
    EXPECT_EQ(player()->rozaWithType(type)->getEquipmentSlots(item->category()) != nullptr, true);

    // The tools left would pay for this upgrade, so it is the answer No alone that keeps the level
    // and the balance.
    shop->askUpgrade();
    answer(shop, false, &ShopLayer::afterUpgradeConfirmation);
    EXPECT_EQ(item->nbUpgrade(), before + 1) << "No changes nothing";
    EXPECT_EQ(player()->currentTool(), cost + 1);

    // At the maximum nothing is charged, even when asked.
    item->setUpgradeTo(item->nbUpgrade() + item->nbUpgradeLeft());
    shop->updatePartsWindow(item);
    EXPECT_FALSE(shop->upgradeButton()->visible());
    EXPECT_FALSE(shop->upgradeMoreButton()->visible());
    // Systems have a wording of their own when complete, "INSTALLED" for one of a single step, so
    // this text is expected of the other parts alone.
    if (!item->isPassiveSystem() && !item->isActiveSystem()) {
        EXPECT_EQ(shop->partLevelLabel()->string(), "MAX LEVEL");
    }
    const int tools = player()->currentTool();
    // Called without a question before it: the confirmation has to check for itself that an
    // upgrade is left, whatever the buttons allowed.
    shop->afterUpgradeConfirmation(nullptr, WKLWindow::kYesData);
    EXPECT_EQ(player()->currentTool(), tools);
}

TEST_F(ShopTest, TheShownBoatIsRememberedPerProfileAndAStaleOneFallsBackOnTheFirst) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    // Not the first boat, so a remembered position can be told from the fallback on the first.
    const int type = shop->items()[3]->rozaStats()->rozaInfos().rozaType;
    show(shop, type);
    EXPECT_EQ(platform::Defaults::standard().integerForKey(GlobalSettings::keyForCurrentProfile("shoppos")),
              type);
    shop->loadPos();
    EXPECT_EQ(shop->currentItem()->rozaStats()->rozaInfos().rozaType, type);
    // One value is a number that is no boat's type, the other is not a number at all. Both must
    // lead to the first boat and not to an empty carousel.
    for (const platform::PropertyValue& stale :
         {platform::PropertyValue(9999), platform::PropertyValue(std::string("boat"))}) {
        platform::Defaults::standard().set(GlobalSettings::keyForCurrentProfile("shoppos"), stale);
        shop->loadPos();
        EXPECT_EQ(shop->currentItem(), shop->items().front().get());
    }
}

TEST_F(ShopTest, TheShopConversationPlaysOnceAfterTheFirstRace) {
    // Set before the shop opens, because the shop decides on its conversation as it is shown.
    StoryCoordinator::current()->setConvoDone(ShopLayer::kAfterFirstRaceConvo);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    int conversations = 0;
    // The conversation is a child node of the shop, found by its type; the sum also shows that it
    // was not added twice.
    for (const RefPtr<VLNode>& child : shop->children())
        conversations += dynamic_cast<ConversationWindow*>(child.get()) != nullptr;
    EXPECT_EQ(conversations, 1);
    // Stands in for the player reaching the end of the conversation, which is not played through
    // here.
    StoryCoordinator::current()->setConvoDone(ShopLayer::kShopConvo);
    // Loops over a copy of the list, because removing a child changes the shop's own list during
    // the loop.
    for (const RefPtr<VLNode>& child : std::vector<RefPtr<VLNode>>(shop->children()))
        if (dynamic_cast<ConversationWindow*>(child.get()))
            child->removeFromParentAndCleanup(true);
    shop->showMenu();
    for (const RefPtr<VLNode>& child : shop->children())
        EXPECT_EQ(dynamic_cast<ConversationWindow*>(child.get()), nullptr);
}

TEST_F(ShopTest, ThePadWalksTheSlotsWithPartsAndAFollowsTheVisibleButton) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    const int type = player()->currentRozaTypeFor(1);
    show(shop, type);
    // Searches upwards from slot 0 and then downwards from the last slot, so both results hold a
    // part even when the slots at the ends are empty.
    const int first = shop->idxOfSelectSlot(0, true);
    const int last = shop->idxOfSelectSlot(ShopLayer::kSlotCount - 1, false);
    ASSERT_GE(first, 0);
    // Row 1 of the navigation is the slots and row 0 the carousel. The same pad event acts on
    // whichever row is current.
    shop->navigation()->setPosition({0, 1});
    ASSERT_TRUE(shop->activateSlot(last, true));
    ASSERT_EQ(shop->selectedSlot(), shop->slot(last)) << last;
    ASSERT_TRUE(shop->visible());
    ASSERT_EQ(shop->confirmationWindow(), nullptr);
    shop->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(shop->selectedSlotIndex(), first) << "right from the last slot wraps to the first with a part";
    EXPECT_EQ(shop->selectedSlot(), shop->slot(first));

    // A on the carousel presses the first visible of Buy, Upgrade, Select, More, More.
    shop->navigation()->setPosition({0, 0});
    VLMenuItemRoza* dear = nullptr;
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (!player()->hasRoza(item->rozaStats()) && !item->rozaStats()->isLocked() &&
            item->rozaStats()->isLicenseCompleted() && item->rozaStats()->rozaInfos().goldValue > 0)
            dear = item.get();
    ASSERT_NE(dear, nullptr);
    // Gold equal to the price makes Buy the visible button, the first in the order that A follows.
    setGold(dear->rozaStats()->rozaInfos().goldValue);
    show(shop, dear->rozaStats()->rozaInfos().rozaType);
    shop->controlEvent(true, ControlEvent::kA);
    EXPECT_NE(shop->confirmationWindow(), nullptr) << "Buy asked";
}

// Edges that touch count as inside, so a label may end exactly on the window's border.
bool shopInside(const CGRect& inner, const CGRect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// Our font is wider than the one the shop's places were made for: a price ran into the More button
// beside it ("1200More") and a part's stats into the effect of its upgrade ("UpgradeAcceleration +1.0").
TEST_F(ShopTest, PricesKeepClearOfTheButtonsAndAPartsTextsOfEachOther) {
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        SCOPED_TRACE(device == platform::DeviceProfile::Kind::Tablet ? "tablet" : "phone");
        // The device is chosen before the sheets are loaded and the shop is built, as both follow
        // it.
        useStoryDevice(device);
        ASSERT_TRUE(LoadingScreenLayer::preloadSheets());
        ShopLayer* shop = openShop();
        ASSERT_NE(shop, nullptr);
        VLMenuItemRoza* dearest = nullptr;
        // The highest price has at least as many digits as the others, which makes it a hard case
        // for the room beside the button.
        for (const RefPtr<VLMenuItemRoza>& item : shop->items())
            if (!player()->hasRoza(item->rozaStats()) && !item->rozaStats()->isLocked() &&
                item->rozaStats()->isLicenseCompleted() &&
                (!dearest ||
                 item->rozaStats()->rozaInfos().goldValue > dearest->rozaStats()->rozaInfos().goldValue))
                dearest = item.get();
        ASSERT_NE(dearest, nullptr);
        // No gold brings up More and the exact price brings up Buy. The two buttons may begin at
        // different places, so the price label is measured against both.
        setGold(0);
        show(shop, dearest->rozaStats()->rozaInfos().rozaType);
        ASSERT_TRUE(shop->buyMoreButton()->visible());
        ASSERT_TRUE(shop->goldPrice()->visible());
        EXPECT_LE(screenBoxOf(*shop->goldPriceLabel()).maxX(), screenBoxOf(*shop->buyMoreButton()).minX());
        setGold(dearest->rozaStats()->rozaInfos().goldValue);
        show(shop, dearest->rozaStats()->rozaInfos().rozaType);
        ASSERT_TRUE(shop->buyButton()->visible());
        EXPECT_LE(screenBoxOf(*shop->goldPriceLabel()).maxX(), screenBoxOf(*shop->buyButton()).minX());
        // The gold counter is centred 70 points in, 18 under the top, where the store screen shows its
        // balance.
        const float k = device == platform::DeviceProfile::Kind::Tablet ? 2 : 1;
        const CGSize screen = VLDirector::sharedDirector()->winSize();
        // Heights are measured from the bottom: the phone has the counter at 70 and the screen's
        // height less 18, the tablet at 140 and the height less 36.
        EXPECT_EQ(shop->coinsLabel()->position(), (CGPoint{70 * k, screen.height - 18 * k}));
        EXPECT_EQ(shop->coinsLabel()->anchorPoint(), (CGPoint{0.5f, 0.5f}));

        // Every part of the boat shown: its name within the window and under the rule below the window's
        // header, its stats under the name, its stats and upgrade side by side (a gun's one over the other),
        // and the tool price clear of Upgrade or More.
        show(shop, player()->currentRozaTypeFor(1));
        const CGRect window = screenBoxOf(*shop->partsContainer()->parent());
        const auto* info = dynamic_cast<const WKLWindow*>(shop->partsContainer()->parent());
        const VLSprite* line = info ? info->piece(WKLWindow::Piece::Line) : nullptr;
        // The rule is a piece of the window and not a child of the parts container, so it is
        // reached through the parent. Without it there would be no height to compare the names
        // with.
        ASSERT_NE(line, nullptr);
        // The sprite's box is in the window's coordinates. Its origin, the lower edge, is
        // converted so that it can be compared with boxes on the screen.
        const float ruleBottom = info->convertToWorldSpace(line->boundingBox().origin).y;
        for (int index = 0; index < ShopLayer::kSlotCount; ++index) {
            WKLSlot* slot = shop->slot(index);
            if (!slot || !slot->equipment())
                continue;
            SCOPED_TRACE(slot->equipment()->name());
            // Even slots get 99 tools and odd ones none, so that walking the slots brings up both
            // Upgrade and More.
            setTools(index % 2 ? 0 : 99);
            shop->updatePartsWindow(slot->equipment());
            EXPECT_TRUE(shopInside(screenBoxOf(*shop->partNameLabel()), window));
            EXPECT_LE(screenBoxOf(*shop->partNameLabel()).maxY(), ruleBottom);
            EXPECT_LE(screenBoxOf(*shop->partStatsLabel()).maxY(),
                      screenBoxOf(*shop->partNameLabel()).minY());
            // A part with nothing to gain has an empty upgrade text, which has no place to
            // compare, so it is left out.
            if (!slot->equipment()->isWeapon() && !shop->partUpgradeLabel()->string().empty()) {
                EXPECT_LE(screenBoxOf(*shop->partStatsLabel()).maxX(),
                          screenBoxOf(*shop->partUpgradeLabel()).minX());
            } else if (slot->equipment()->isWeapon()) {
                // A gun's description above its upgrade.
                EXPECT_GE(screenBoxOf(*shop->partStatsLabel()).minY(),
                          screenBoxOf(*shop->partUpgradeLabel()).maxY());
            }
            for (VLMenuItemSprite* button : {shop->upgradeButton(), shop->upgradeMoreButton()}) {
                // The price and a button can overlap only when both are shown, and a part at its
                // maximum shows neither button.
                if (button->visible() && shop->toolPrice()->visible()) {
                    EXPECT_LE(screenBoxOf(*shop->toolPriceLabel()).maxX(), screenBoxOf(*button).minX());
                }
            }
        }
    }
}

// The Information window's corner brackets reach in beside the bottom row: "Armor" stood on the bottom-left
// one.
TEST_F(ShopTest, TheStatNamesStandClearOfTheInformationWindowsCorners) {
    using Kind = platform::DeviceProfile::Kind;
    for (const Kind device : {Kind::Phone, Kind::Retina, Kind::Retina4, Kind::Tablet}) {
        SCOPED_TRACE(static_cast<int>(device));
        ASSERT_TRUE(useMenuDevice(device));
        ShopLayer* shop = openShop();
        ASSERT_NE(shop, nullptr);
        const auto* info = dynamic_cast<const WKLWindow*>(shop->statsContainer()->parent());
        ASSERT_NE(info, nullptr);
        std::vector<CGRect> corners;
        for (const auto piece : {WKLWindow::Piece::BottomLeft, WKLWindow::Piece::TopLeft})
            if (const VLSprite* corner = info->piece(piece)) {
                const CGRect box = corner->boundingBox();
                // Two opposite corners are converted, and the size is taken from their difference,
                // so a scale on the window or its parents is counted in.
                const CGPoint low = info->convertToWorldSpace(box.origin);
                const CGPoint high = info->convertToWorldSpace({box.maxX(), box.maxY()});
                corners.push_back({low, {high.x - low.x, high.y - low.y}});
            }
        ASSERT_EQ(corners.size(), 2u);
        int names = 0;
        for (const RefPtr<VLNode>& child : shop->statsContainer()->children()) {
            const auto* name = dynamic_cast<const VLLabelBMFont*>(child.get());
            // The container holds names and figures alike. A text that starts with a digit is
            // taken for a figure and skipped. The cast is needed because isdigit is undefined for
            // a negative char.
            if (!name || name->string().empty() ||
                std::isdigit(static_cast<unsigned char>(name->string()[0])))
                continue;
            ++names;
            for (const CGRect& corner : corners)
                EXPECT_FALSE(screenBoxOf(*name).intersectsRect(corner)) << name->string();
        }
        // Without this count the test would pass if the labels were renamed, moved to another
        // parent or not found at all.
        EXPECT_EQ(names, 5);
    }
}

TEST_F(ShopTest, ALockedBoatNamesTheTrophiesItStillNeeds) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* locked = nullptr;
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (item->rozaStats()->rozaInfos().rozaClass == 1 && item->rozaStats()->isLocked())
            locked = item.get();
    ASSERT_NE(locked, nullptr) << "the career has a locked class-C boat";
    RozaStats* roza = locked->rozaStats();
    // A copy of the boat's own criteria, put back at the end, because the boat belongs to a career
    // that later tests use as well.
    const UnlockingCriteria stored = roza->unlockCriteria();
    roza->applyUnlockCriteria({1, 5});
    // Two class-C events with a trophy, on a career with none; what they held is put back after.
    ASSERT_EQ(EventManager::completedWithAtLeast(1, 0), 0);
    std::vector<std::pair<Event*, bool>> placed;
    for (std::size_t i = 0; i < 2; ++i) {
        Event* event = events(0)->events()[i].get();
        // The lock is noted before the trophy is set, since what follows may change it.
        placed.emplace_back(event, event->isLocked());
        event->setBestPos(1);
    }
    show(shop, roza->rozaInfos().rozaType);
    EXPECT_TRUE(shop->lockInfo()->visible());
    EXPECT_TRUE(shop->statsContainer()->visible()) << "its stat bars beside what it needs";
    EXPECT_FALSE(shop->buyButton()->visible());
    EXPECT_FALSE(shop->buyMoreButton()->visible());
    // Five are required and two are held, so 5 - 2 = 3 are still to come. The text names the rest
    // and not the full demand.
    EXPECT_EQ(shop->lockLabel()->string(), "Requires 3 more Class C");
    // In the bottom row, clear of Back and of the Information window above it.
    const CGRect requirement = screenBoxOf(*shop->lockLabel());
    // Three sides are checked: right of Back, below the Information window, and within the
    // screen's width.
    EXPECT_GE(requirement.minX(), screenBoxOf(*shop->backButton()).maxX());
    EXPECT_LE(requirement.maxY(), screenBoxOf(*shop->statsContainer()->parent()).minY());
    EXPECT_LE(requirement.maxX(), VLDirector::sharedDirector()->winSize().width);
    shop->hideMenu();
    EXPECT_FALSE(shop->lockInfo()->visible()) << "it goes with the shop";
    for (auto& [event, wasLocked] : placed) {
        // The reset removes the trophy. An event that was open before is then unlocked again, so
        // it does not stay shut for the tests that follow.
        event->resetForDebug();
        if (!wasLocked)
            event->unlock();
    }
    roza->applyUnlockCriteria(stored);
}

TEST_F(ShopTest, ASystemOfOneStepIsInstalledOnceAndThenShowsInstalled) {
    // The owned boat carries a passive system not yet installed.
    RefPtr<EquipmentItem> item(EquipmentItem::equipmentItemWithId(20001));
    ASSERT_NE(item, nullptr);
    // The system goes on the boat before the shop opens, so it is there when the slots are filled.
    ASSERT_GT(player()->rozaWithType(0)->addEquipement(item.get()), 0);
    ASSERT_EQ(item->nbUpgrade(), 0);
    ASSERT_EQ(item->nbUpgradeLeft(), 1) << "a system of maximum 1";
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    show(shop, 0);
    int index = -1;
    // Compared by address: it must be this very item in the slot, because its level is read
    // directly after the upgrade.
    for (int i = 0; i < ShopLayer::kSlotCount && index < 0; ++i)
        if (WKLSlot* slot = shop->slot(i); slot && slot->equipment() == item.get())
            index = i;
    ASSERT_GE(index, 0) << "the system has its slot";
    RefPtr<WKLSlot> slot(shop->slot(index));
    const int price = ShopLayer::upgradePrice(*item);
    // Exactly the price, so the balance must be 0 afterwards; a second charge or a wrong price
    // would show.
    setTools(price);
    slot->selected();
    slot->activate();
    ASSERT_EQ(shop->selectedSlot(), slot.get());
    ASSERT_TRUE(shop->upgradeButton()->visible());
    EXPECT_TRUE(shop->partLevelLabel()->string() != "INSTALLED");
    shop->askUpgrade();
    ASSERT_NE(shop->confirmationWindow(), nullptr);
    // The plural follows the price: "Install for 1 tool?" but "Install for 3 tools?".
    EXPECT_EQ(shop->confirmationWindow()->text(),
              "Install for " + std::to_string(price) + " tool" + (price < 2 ? "" : "s") + "?");
    answer(shop, true, &ShopLayer::afterUpgradeConfirmation);
    EXPECT_EQ(item->nbUpgradeLeft(), 0);
    EXPECT_EQ(player()->currentTool(), 0);
    EXPECT_EQ(shop->partLevelLabel()->string(), "INSTALLED");
    EXPECT_TRUE(shop->partLevelLabel()->visible());
    EXPECT_FALSE(shop->upgradeButton()->visible());
    EXPECT_FALSE(shop->upgradeMoreButton()->visible());
}

// The shop over the game's own store helper and payment queue, on a machine with a connection.
class ShopStoreTest : public ShopTest {
protected:
    void SetUp() override {
        // The store helper lives for the process: made before the count of live objects.
        WKL_IAP::sharedHelper();
        // The connection is reported as present whatever the machine has, and before the shop is
        // built, so asking for the products does not depend on a real network.
        platform::NetworkReachability::shared().setSource(
            [] { return std::uint32_t{platform::NetworkReachability::Reachable}; });
        ShopTest::SetUp();
        // The helper keeps its products from test to test. They are dropped here and asked for
        // again below, so each test starts from a fresh list.
        WKL_IAP::sharedHelper()->setProducts(std::nullopt);
        drain();
        // A transaction left open by an earlier test could still deliver its credit and spoil the
        // balances counted here.
        for (const auto& transaction : platform::PaymentQueue::defaultQueue().transactions())
            platform::PaymentQueue::defaultQueue().finishTransaction(transaction.get());
        WKL_IAP::sharedHelper()->requestProducts();
        // The answer with the products comes through the main queue, so the list is empty until
        // this has run.
        drain();
    }
    void TearDown() override {
        platform::NetworkReachability::shared().setSource(nullptr);
        drain();
        WKL_IAP::sharedHelper()->setProducts(std::nullopt);
        // A test may end in the middle of a purchase, and the flag would then outlive it in the
        // shared settings.
        GlobalSettings::sharedInstance()->setIsInIAPTransaction(false);
        ShopTest::TearDown();
    }
    // Goes over the queue four times, because a block that runs may queue another. A chain of more
    // steps than that would need more passes.
    static void drain() {
        for (int i = 0; i < 4; ++i)
            platform::DispatchQueue::main().drain();
    }
    // The store screen opened from the shop.
    static RefPtr<IapScreenLayer> openStore(ShopLayer* shop, bool tools) {
        shop->openStore(tools);
        RefPtr<IapScreenLayer> screen;
        // The screen is added to the shop as a child and is found by its type. The reference
        // returned keeps it alive after it closes, so tests can still ask it for its parent.
        for (const RefPtr<VLNode>& child : shop->children())
            if (auto* found = dynamic_cast<IapScreenLayer*>(child.get()))
                screen = found;
        EXPECT_NE(screen, nullptr) << "the store screen opens over the shop";
        return screen;
    }
    // Opens the store screen from the shop, has the store deliver the product and closes the screen.
    static void buyThroughStore(ShopLayer* shop, bool tools, const std::string& product) {
        const RefPtr<IapScreenLayer> screen = openStore(shop, tools);
        ASSERT_NE(screen, nullptr);
        VLLabelBMFont* counter = tools ? shop->toolsLabel() : shop->coinsLabel();
        EXPECT_FALSE(counter->visible()) << "the store's balance stands in for the shop's counter";
        // With no products loaded the loop runs over an empty list, nothing is bought, and the
        // check for a purchase below fails.
        for (const auto& offer : WKL_IAP::sharedHelper()->products().value_or(IAPHelper::Products{}))
            if (offer->productIdentifier() == product)
                WKL_IAP::sharedHelper()->buyProduct(offer.get());
        // The purchase is answered through the queue, so the screen does not know of it before
        // this point.
        drain();
        ASSERT_TRUE(screen->hasBought());
        screen->close();
        EXPECT_TRUE(counter->visible());
    }
};

TEST_F(ShopStoreTest, GoldBoughtTurnsMoreIntoBuyAndToolsBoughtTurnMoreIntoUpgrade) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* dear = nullptr;
    for (const RefPtr<VLMenuItemRoza>& item : shop->items())
        if (RozaStats* roza = item->rozaStats();
            !player()->hasRoza(roza) && !roza->isLocked() && roza->isLicenseCompleted() &&
            roza->rozaInfos().goldValue > 0 && roza->rozaInfos().goldValue <= 10000)
            dear = item.get();
    ASSERT_NE(dear, nullptr);
    // One coin short, so that the treasure is what turns More into Buy.
    setGold(dear->rozaStats()->rozaInfos().goldValue - 1);
    show(shop, dear->rozaStats()->rozaInfos().rozaType);
    ASSERT_TRUE(shop->buyMoreButton()->visible());
    buyThroughStore(shop, false, WKL_IAP::kLargeTreasure);
    EXPECT_TRUE(shop->buyButton()->visible());
    EXPECT_FALSE(shop->buyMoreButton()->visible());
    EXPECT_EQ(shop->coinsLabel()->string(), std::to_string(player()->currentGold()));

    const int type = player()->currentRozaTypeFor(1);
    show(shop, type);
    RefPtr<WKLSlot> slot(firstUpgradableSlot(shop));
    ASSERT_NE(slot, nullptr);
    const int price = ShopLayer::upgradePrice(*slot->equipment());
    ASSERT_LE(price, 100);
    // One tool short, for the same change on the part's window; the slot is pressed afterwards so
    // that its buttons are worked out with this balance.
    setTools(price - 1);
    slot->selected();
    slot->activate();
    ASSERT_TRUE(shop->upgradeMoreButton()->visible());
    buyThroughStore(shop, true, WKL_IAP::kSmallToolBox);
    EXPECT_TRUE(shop->upgradeButton()->visible());
    EXPECT_FALSE(shop->upgradeMoreButton()->visible());
    EXPECT_EQ(shop->toolsLabel()->string(), std::to_string(player()->currentTool()));
}

// The store answers a purchase a moment after its press: a player who leaves the store screen at once, by
// whichever way, still sees the credit in the shop when it comes, though the screen has gone by then.
TEST_F(ShopStoreTest, ACreditAfterTheStoreScreenWentReachesTheShop) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* dear = firstBoatForSale(shop);
    ASSERT_NE(dear, nullptr);
    const int price = dear->rozaStats()->rozaInfos().goldValue;
    ASSERT_LE(price, 3000) << "the small treasure pays for it";
    // Makes a way of leaving out of a controller button: the function returned sends that button
    // to the store screen's own controls.
    const auto control = [](int button) {
        return [button](IapScreenLayer& screen) {
            ASSERT_NE(screen.controlProfile(), nullptr);
            screen.controlProfile()->triggerEvent({true, button});
        };
    };
    const struct {
        const char* way;
        std::function<void(IapScreenLayer&)> leave;
    } ways[] = {
        {"its close button", [](IapScreenLayer& screen) { screen.close(); }},
        {"B", control(ControlEvent::kB)},
        {"Escape (the pause)", control(ControlEvent::kPause)},
    };
    // The three ways share one shop. Balances are set anew in each pass and neither the boat nor
    // the upgrade is bought, so each pass starts from the same prices.
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        // Gold, with a boat the player is one coin short of.
        setGold(price - 1);
        show(shop, dear->rozaStats()->rozaInfos().rozaType);
        ASSERT_TRUE(shop->buyMoreButton()->visible());
        RefPtr<IapScreenLayer> screen = openStore(shop, false);
        ASSERT_NE(screen, nullptr);
        screen->pressSmallOffer();
        // Leaves before the queue is drained, so the purchase has been pressed but not yet
        // credited when the screen goes.
        leave(*screen);
        EXPECT_EQ(screen->parent(), nullptr) << "the screen went before the credit";
        EXPECT_TRUE(shop->coinsLabel()->visible());
        drain();
        // The small treasure adds 3000: with a price of 1200 the balance goes from 1199 to 4199.
        // The label is compared as well, as it is the shop that must have noticed the credit.
        EXPECT_EQ(player()->currentGold(), price - 1 + 3000);
        EXPECT_EQ(shop->coinsLabel()->string(), std::to_string(price - 1 + 3000));
        EXPECT_TRUE(shop->buyButton()->visible());
        EXPECT_FALSE(shop->buyMoreButton()->visible());

        // Tools, with a part the player is one tool short of upgrading.
        show(shop, player()->currentRozaTypeFor(1));
        RefPtr<WKLSlot> slot(firstUpgradableSlot(shop));
        ASSERT_NE(slot, nullptr);
        const int cost = ShopLayer::upgradePrice(*slot->equipment());
        setTools(cost - 1);
        slot->selected();
        slot->activate();
        ASSERT_TRUE(shop->upgradeMoreButton()->visible());
        screen = openStore(shop, true);
        ASSERT_NE(screen, nullptr);
        screen->pressSmallOffer();
        leave(*screen);
        EXPECT_TRUE(shop->toolsLabel()->visible());
        drain();
        // The small tool offer adds 100: at a cost of 3 the counter goes from 2 to 102, and More
        // gives way to Upgrade.
        EXPECT_EQ(shop->toolsLabel()->string(), std::to_string(cost - 1 + 100));
        EXPECT_TRUE(shop->upgradeButton()->visible());
        EXPECT_FALSE(shop->upgradeMoreButton()->visible());
        // Back to the boat view.
        slot->selected();
        // A second press on the selected slot closes its part, so the next pass begins on the
        // boat's prices.
        slot->activate();
    }
}

// A purchase that lands while the player has left the shop (bought in the store just before) brings none of
// the shop's prices or buttons up over the menu in front; the shop shows it when it is shown again.
TEST_F(ShopStoreTest, ACreditWhileTheShopIsHiddenWaitsForItsReturn) {
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* dear = firstBoatForSale(shop);
    ASSERT_NE(dear, nullptr);
    const int price = dear->rozaStats()->rozaInfos().goldValue;
    setGold(price - 1);
    show(shop, dear->rozaStats()->rozaInfos().rozaType);
    ASSERT_TRUE(shop->goldPrice()->visible());
    shop->closeAndGoToParent();
    // The shop takes a moment to leave. Its price must be gone before the credit comes, or the
    // check after it would prove nothing.
    wait(1);
    ASSERT_FALSE(shop->goldPrice()->visible());
    // Bought from the helper directly, since the store screen would have to be opened from a
    // visible shop.
    for (const auto& offer : WKL_IAP::sharedHelper()->products().value_or(IAPHelper::Products{}))
        if (offer->productIdentifier() == WKL_IAP::kSmallTreasure)
            WKL_IAP::sharedHelper()->buyProduct(offer.get());
    drain();
    ASSERT_EQ(player()->currentGold(), price - 1 + 3000);
    // The credit has reached the pilot by now, yet the hidden shop must not bring its price or
    // counter up.
    EXPECT_FALSE(shop->goldPrice()->visible());
    EXPECT_FALSE(shop->coinsLabel()->visible());
    shop->showMenu();
    EXPECT_EQ(shop->coinsLabel()->string(), std::to_string(price - 1 + 3000));
    EXPECT_TRUE(shop->buyButton()->visible());
    EXPECT_FALSE(shop->buyMoreButton()->visible());
}

// A shop made and not yet shown (made hidden, its menu already on) takes a credit as a hidden one does: its
// prices and buttons wait for its showing, which brings them up to date.
TEST_F(ShopStoreTest, ACreditBeforeTheShopIsFirstShownWaitsForItsShowing) {
    MainMenuLayer* menu = build();
    // A shop of the test's own beside the menu's, so that it can be caught between being made and
    // being shown for the first time.
    const RefPtr<ShopLayer> shop(ShopLayer::layerWithParent(menu));
    ASSERT_NE(shop, nullptr);
    menu->addChild(shop.get());
    ASSERT_FALSE(shop->visible());
    VLMenuItemRoza* dear = firstBoatForSale(shop.get());
    ASSERT_NE(dear, nullptr);
    const int price = dear->rozaStats()->rozaInfos().goldValue;
    setGold(price - 1);
    // Selecting a boat sets the buttons even on a hidden shop, which gives a known state, More and
    // no Buy, from before the credit.
    show(shop.get(), dear->rozaStats()->rozaInfos().rozaType);
    ASSERT_TRUE(shop->buyMoreButton()->visible());
    for (const auto& offer : WKL_IAP::sharedHelper()->products().value_or(IAPHelper::Products{}))
        if (offer->productIdentifier() == WKL_IAP::kSmallTreasure)
            WKL_IAP::sharedHelper()->buyProduct(offer.get());
    drain();
    ASSERT_EQ(player()->currentGold(), price - 1 + 3000);
    // The buttons still answer to the old balance here; showMenu is what works them out again.
    EXPECT_FALSE(shop->buyButton()->visible());
    EXPECT_TRUE(shop->buyMoreButton()->visible());
    shop->showMenu();
    EXPECT_EQ(shop->coinsLabel()->string(), std::to_string(price - 1 + 3000));
    EXPECT_TRUE(shop->buyButton()->visible());
    EXPECT_FALSE(shop->buyMoreButton()->visible());
    // The test added this shop to the menu itself, so it also takes it off again, with its
    // cleanup.
    shop->removeFromParentAndCleanup(true);
}

// ---- A purchase through a kill

// The pipe a killed run writes what it bought into, and what the next start must then find.
constexpr const char* kShopKillPipeVariable = "WAKELOOP_TEST_SHOP_PIPE";
constexpr const char* kShopKillBoughtVariable = "WAKELOOP_TEST_SHOP_BOUGHT";

// What a run bought, as one line: the boat's type and class, the gold and tools left, and the upgraded part
// (its category, its place among the boat's parts of that category, its level).
struct ShopPurchase {
    // -1 stands for a value not known. A line that could not be read leaves the type at -1, which
    // the next start refuses.
    int type = -1, rozaClass = -1, gold = -1, tools = -1, category = -1, position = -1, level = -1;

    std::string line() const {
        std::ostringstream out;
        // The order and the spaces must match read below. The newline ends the line for the reader
        // at the other end of the pipe.
        out << type << ' ' << rozaClass << ' ' << gold << ' ' << tools << ' ' << category << ' ' << position
            << ' ' << level << '\n';
        return out.str();
    }
    static ShopPurchase read(const char* line) {
        ShopPurchase bought;
        // A variable that is not set gives a null pointer, which must not reach the string stream.
        // An empty text makes the first extraction fail, and all fields keep -1.
        std::istringstream in(line ? line : "");
        in >> bought.type >> bought.rozaClass >> bought.gold >> bought.tools >> bought.category >>
            bought.position >> bought.level;
        return bought;
    }
};

// Run by ShopOwnProcess in a fresh process: buys a class-C boat and upgrades one of its parts through the
// shop's confirmations, tells the test what it bought, and waits there to be killed.
class ShopKilledRun : public ShopTest {};

TEST_F(ShopKilledRun, BuysAndUpgradesThenWaits) {
    // In an ordinary run of all tests this one would wait without end at its last loop, so it
    // skips unless it was started for the purpose.
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ShopOwnProcess";
    const char* pipeEnd = std::getenv(kShopKillPipeVariable);
    ASSERT_TRUE(pipeEnd);
    ShopLayer* shop = openShop();
    ASSERT_NE(shop, nullptr);
    VLMenuItemRoza* item = firstBoatForSale(shop);
    ASSERT_NE(item, nullptr);
    ShopPurchase bought;
    bought.type = item->rozaStats()->rozaInfos().rozaType;
    bought.rozaClass = item->rozaStats()->rozaInfos().rozaClass;
    // Leaves 17 gold after the purchase. A rest other than 0 tells a balance that was kept from
    // one that was simply lost.
    setGold(item->rozaStats()->rozaInfos().goldValue + 17);
    show(shop, bought.type);
    shop->askBuy();
    answer(shop, true, &ShopLayer::afterBuyConfirmation);
    ASSERT_TRUE(player()->hasRoza(item->rozaStats()));

    // The boat just bought is the one shown, so the slot belongs to it and not to the boat owned
    // before.
    RefPtr<WKLSlot> slot(firstUpgradableSlot(shop));
    ASSERT_NE(slot, nullptr);
    EquipmentItem* part = slot->equipment();
    setTools(ShopLayer::upgradePrice(*part) + 5);
    slot->selected();
    slot->activate();
    shop->askUpgrade();
    answer(shop, true, &ShopLayer::afterUpgradeConfirmation);
    // Taken after both purchases, so the numbers are the final state that the next start has to
    // match.
    bought.gold = player()->currentGold();
    bought.tools = player()->currentTool();
    bought.category = part->category();
    const EquipmentSlots* parts = player()->rozaWithType(bought.type)->getEquipmentSlots(bought.category);
    ASSERT_NE(parts, nullptr);
    // An address means nothing to another process, so the part is named by its category and its
    // place within it.
    bought.position = static_cast<int>(parts->getEquipmentPosFor(part));
    bought.level = part->nbUpgrade();
    ASSERT_EQ(bought.tools, 5);

    const std::string line = bought.line();
    // A write of fewer bytes than asked counts as a failure, as the other side would otherwise
    // wait for the end of the line.
    ASSERT_EQ(::write(std::atoi(pipeEnd), line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // pause returns after a handled signal, hence the loop. The run never gets to TearDown or a
    // normal exit, so whatever is on disk was saved by the purchases themselves.
    for (;;)
        ::pause();
}

// Run by ShopOwnProcess in a fresh process after the kill: the game's next start loads the career from disk
// and finds what was bought.
TEST(ShopNextStart, FindsWhatTheKilledRunBought) {
    // The environment holds no purchase in an ordinary run, so there would be nothing to look for.
    if (!inFreshProcess())
        GTEST_SKIP() << "a run of ShopOwnProcess";
    const ShopPurchase bought = ShopPurchase::read(std::getenv(kShopKillBoughtVariable));
    ASSERT_GE(bought.type, 0);
    // The coders come before the first use of the pilot, since the stored career cannot be decoded
    // without them.
    registerCareerCoders();
    WKLSounds::sharedInstance();
    GlobalSettings::sharedInstance()->setCurrentProfile(0);
    PilotPlayer* pilot = player();
    RozaStats* boat = pilot->rozaWithType(bought.type);
    ASSERT_NE(boat, nullptr) << "the boat is gone";
    // The boat must be back as its class's current one too, as the purchase had made it.
    EXPECT_EQ(pilot->currentRozaTypeFor(bought.rozaClass), bought.type);
    EXPECT_EQ(pilot->currentGold(), bought.gold) << "the gold came back";
    EXPECT_EQ(pilot->currentTool(), bought.tools) << "the tools came back";
    const EquipmentSlots* parts = boat->getEquipmentSlots(bought.category);
    ASSERT_NE(parts, nullptr);
    // Looks the part up by the same category and place that the first run wrote down.
    const EquipmentItem* part = parts->getEquipmentAt(bought.position);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->nbUpgrade(), bought.level) << "the upgrade is gone";
}

// kill -9 in the shop, right after a purchase and an upgrade: the next start has both, paid for.
TEST(ShopOwnProcess, APurchaseAndAnUpgradeOutliveAKill) {
    OWN_PROCESS();
    const std::filesystem::path home = std::filesystem::path(platform::Paths::cacheDir()) / "shop-kill-home";
    // Removes what an interrupted earlier run may have left, or its career would be loaded in
    // place of a new one.
    std::filesystem::remove_all(home);
    // Both processes get the same data directory. It is the one thing that carries the career from
    // the first to the second.
    const std::string dataHome = "XDG_DATA_HOME=" + (home / "data").string();
    InheritedPipe told;
    ASSERT_TRUE(told.made());
    std::string line;
    {
        // The block ends the first run's object before the second process starts, so the two do
        // not use the directory together.
        FreshProcess run("ShopKilledRun.BuysAndUpgradesThenWaits",
                         {dataHome, told.variable(kShopKillPipeVariable)});
        // The child has its own copy of the writing end. While this process kept one open, a child
        // that died early would not end the pipe, and the read below would wait for good.
        told.closeWriting();
        ASSERT_TRUE(run.started());
        const bool toldLine = told.readLine(line);
        // The run is stopped before its line is checked, so a failed check does not leave a
        // process behind that waits without end.
        const ChildEnd end = run.stop(SIGKILL);
        ASSERT_TRUE(toldLine) << "the run ended before it bought anything";
        // Shows that the signal ended the run. Had it exited by itself, a save on the way out
        // could hide that the purchase had not been stored.
        EXPECT_EQ(end.signal, SIGKILL);
    }
    // The line is handed on through the environment, where the second process reads it back with
    // ShopPurchase::read.
    FreshProcess next("ShopNextStart.FindsWhatTheKilledRunBought",
                      {dataHome, std::string(kShopKillBoughtVariable) + "=" + line});
    const ChildEnd end = next.wait();
    // Failures inside the other process are seen here as its exit status, so the message adds the
    // line it was looking for.
    EXPECT_TRUE(end.exited && end.status == 0) << "the next start did not find " << line;
    std::filesystem::remove_all(home);
}

} // namespace
