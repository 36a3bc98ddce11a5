/*
 * Shows how a race ended: a ranked table and, when asked for, a rewards window to its right on the
 * same sliding container. prepareWithGameRef must come before showResult, which reads the flags it
 * stores and starts a chain of delayed actions. createResultWindow leads to moveToResultsWindow,
 * which also makes the rewards window; there startCountCoins, startCountTool and startShowRewards
 * follow one another, each begun by the end of the one before. moveExitButton brings up the
 * buttons, after the table when it stands alone and otherwise after the coins. The exit, shop and
 * retry buttons replace the scene through the callbacks in mScenes.
 */
#include "race/session/EndRaceLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GameSettings.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNodeRGBA.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Ship.h"
#include "race/session/ConversationLauncher.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <cmath>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kDividerColor{50, 50, 50};
constexpr float kLeaveFade = 0.4f;
constexpr int kButtonStyle = 40;
constexpr int kWindowStyle = 4;
constexpr std::uint8_t kGridOpacity = 230;
constexpr std::uint8_t kTreasureGridOpacity = 220;
// The treasure's tables are drawn over the window's frame, which they reach at the margin: under it, the
// rivets of the bottom corner pieces would lie in their bottom cells. Under the icons, the counters and the
// chest.
constexpr int kTablesZ = 0;

// Looks in the cache first, so a missing picture gives a log line and null. The callers here check
// for null and go on without the picture.
VLSprite* frameSprite(const std::string& name) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) {
        Log::error("end race: the frame '%s' is missing", name.c_str());
        return nullptr;
    }
    return VLSprite::spriteWithSpriteFrameName(name);
}

// Moves in steps of 0.01 and stops at 0.99, so it never reaches 1.
float rand01() {
    return static_cast<float>(platform::Random::rand() % 100) / 100.0f;
}

} // namespace

EndRaceLayer::DeviceConstants EndRaceLayer::deviceConstants() {
    DeviceConstants c;
    if (GlobalSettings::sharedInstance()->isOnIpad()) {
        c.rowHeight *= 2;
        c.margin *= 2;
        c.maxGridHeight *= 2;
        // Set outright, unlike its neighbours, which are doubled: a change to the phone's value
        // does not carry over to the tablet.
        c.windowExtraHeight = 129;
        c.line *= 2;
        c.button = {c.button.width * 2, c.button.height * 2};
        c.treasure = {c.treasure.width * 2, c.treasure.height * 2};
        c.treasureX *= 2;
        // The tablet's art and letters are the retina phone's, twice as many points as the phone's: the
        // chest, and the paths of its coins in its own points, are twice as large without any scale.
        c.coinVelocityX *= 2;
        c.coinVelocityY *= 2;
        c.coinSpreadY *= 2;
        c.coinGravity *= 2;
        c.chestMouth = {c.chestMouth.x * 2, c.chestMouth.y * 2};
        c.iconX *= 2;
        c.labelX *= 2;
        c.chestInset *= 2;
    }
    return c;
}

float EndRaceLayer::treasureWindowX(float screenWidth, float resultsWidth, float treasureWidth, float leastX,
                                    float gap) {
    // Side by side on the swipe container, each centred where the container stands: each stands wholly
    // off the screen while the other is shown, whatever the widths of the screen and of the results.
    return std::max(leastX, (screenWidth + std::max(resultsWidth, treasureWidth)) / 2 + gap);
}

EndRaceLayer* EndRaceLayer::node() {
    auto* layer = newAutoreleased<EndRaceLayer>();
    return layer->init() ? layer : nullptr;
}

EndRaceLayer::EndRaceLayer() = default;
EndRaceLayer::~EndRaceLayer() = default;

// Makes a button from a small framed window with a picture on it. A missing picture leaves a plain
// button, while a missing frame gives null, which makes init fail.
VLMenuItemSprite* EndRaceLayer::iconButton(const char* icon, void (EndRaceLayer::*action)()) {
    const DeviceConstants c = deviceConstants();
    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize(c.button, 250, "", 100000, {0, 0}, false, 4, kButtonStyle, kButtonCorner,
                              kWindowCenter))
        return nullptr;
    if (VLSprite* picture = frameSprite(icon)) {
        picture->setPosition({c.button.width / 2, c.button.height / 2});
        window->addChild(picture, 5);
    }
    // The layer owns the item and the item owns this callback, so the reference back is weak to
    // avoid a cycle.
    WeakRef<EndRaceLayer> self = this;
    VLMenuItemSprite* item =
        WKLWindow::buttonWithFace(window, WKLWindow::PressedLook::GreyedFaded, [self, action](VLMenuItem*) {
            if (EndRaceLayer* layer = self.get())
                (layer->*action)();
        });
    if (item) {
        // Lets the fade in moveExitButton, which sets the opacity of the item alone, reach the
        // frame and the picture inside it.
        item->setCascadeOpacityEnabled(true);
        item->setVisible(false);
    }
    return item;
}

bool EndRaceLayer::init() {
    if (!VLLayer::init())
        return false;
    WKLWindow::preloadTextures();
    WKLGrid::preloadTextures();
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mSwipeMenu = VLNode::node();
    // The container starts one screen width to the right, so windows can be built on it unseen and
    // then slide in.
    mSwipeMenu->setPosition({screen.width, 0});
    addChild(mSwipeMenu.get());
    mExitButton = iconButton("racesButtonIcon.png", &EndRaceLayer::onExitButton);
    mRetryButton = iconButton("restartButtonIcon.png", &EndRaceLayer::onRetryButton);
    mShopButton = iconButton("shopButtonIcon.png", &EndRaceLayer::onShopButton);
    if (!mExitButton || !mRetryButton || !mShopButton)
        return false;
    // The menu gets no parent yet. placeMenuIn later hangs it in the window that is to carry the
    // buttons, and until then mMenu alone keeps it.
    mMenu = VLMenu::menuWithItems({mExitButton.get(), mRetryButton.get(), mShopButton.get()});
    if (!mMenu)
        return false;
    mMenu->setPosition({0, 0});
    // This is the order in which the controller steps through the buttons; it differs from the
    // order in the menu above.
    const std::array<VLNode*, 3> items{mExitButton.get(), mShopButton.get(), mRetryButton.get()};
    createNavig(items);
    return true;
}

void EndRaceLayer::prepareWithGameRef(GameLayer* race, int coins, int tools, int trophy, int trophyGold,
                                      int place, bool showResults, bool showTreasure, bool showButtons) {
    mGameRef = race;
    // Negative amounts become 0, so the counters never have to run backwards. The trophy's gold is
    // kept apart from the coins and joins them only in startShowRewards.
    mCoinGained = std::max(0, coins);
    mToolGained = std::max(0, tools);
    mNewTrophy = std::clamp(trophy, 0, 3);
    mTrophyGoldGained = std::max(0, trophyGold);
    mCurrentPosition = place;
    mShowResultWindow = showResults;
    mShowTreasureWindow = showTreasure;
    mShowExitButton = showButtons;
    if (race) {
        mGameMode = race->currentGameMode();
        mEventType = race->currentEventType();
        const Event* event = race->currentEvent();
        const EventBundle* bundle = event ? event->eventBundle() : nullptr;
        // Without an event or a bundle the category is -1, for which championConvoFor picks no
        // conversation and constructRewards writes no name.
        mCategory = bundle ? bundle->licenseCategory() : -1;
    }
}

void EndRaceLayer::showResult(float resultsDelay, float treasureDelay,
                              std::vector<RefPtr<RozaStats>> unlockedRozas) {
    // An empty list leaves the one already held as it is.
    if (!unlockedRozas.empty())
        mUnlockedRozaArray = std::move(unlockedRozas);
    // The blocks below hold the layer strongly, so it stays alive for as long as an action is
    // still waiting to run.
    RefPtr<EndRaceLayer> self = this;
    if (mShowResultWindow) {
        runAction(
            VLSequence::actions({VLDelayTime::actionWithDuration(resultsDelay + kBuildDelay),
                                 VLCallBlock::actionWithBlock([self] { self->createResultWindow(); })}));
        // This delay counts from the same moment as the one above, not from its end. The treasure
        // window is made only once the table has been built and its slide begins, so treasureDelay
        // has to be longer than resultsDelay, kBuildDelay and kResultsSlideDelay together; if it
        // is shorter, moveToTreasureWindow finds no window and returns. Without a results window
        // neither window is shown.
        if (mShowTreasureWindow)
            runAction(VLSequence::actions(
                {VLDelayTime::actionWithDuration(treasureDelay),
                 VLCallBlock::actionWithBlock([self] { self->moveToTreasureWindow(); })}));
    }
    prepareConvo();
}

// ---- Results

std::vector<RefPtr<Ship>> EndRaceLayer::orderedRacers(std::vector<RefPtr<Ship>> racers, int eventType,
                                                      bool& withStats) {
    // The racers come in by value, so the sorting touches this copy and not the caller's list.
    // Where the place alone decides, the additional columns are left out; demolitions rank by
    // kills, and every other type by time.
    if (eventType == Event::kEliminationsType || eventType == Event::kLastManStandingType) {
        GameLayer::orderByPos(racers);
        withStats = false;
    } else if (eventType == Event::kDemolitionType) {
        GameLayer::orderByKillCount(racers);
        withStats = true;
    } else {
        GameLayer::orderByTime(racers);
        withStats = true;
    }
    return racers;
}

void EndRaceLayer::loadRacersArray(GameLayer* race) {
    mRacersArray.clear();
    if (!race)
        return;
    // Outside career events the type is replaced by -1, which matches none of the special orders
    // and so sorts by time.
    const int eventType = mGameMode == GameSettings::kCareerEvent ? mEventType : -1;
    mRacersArray = orderedRacers(race->getArrayOfRacers(), eventType, mShowAdditionalInfos);
}

// Counts from 1. An empty list gives 1, and a list without the player gives one more than its
// size, which gridPositionToShowHero turns into the bottom of the table. Null entries are passed
// over but still count as places.
int EndRaceLayer::getHeroPosInArray(std::span<RacerInfo* const> racers) {
    if (racers.empty())
        return 1;
    for (std::size_t i = 0; i < racers.size(); ++i)
        if (racers[i] && racers[i]->type() == RacerInfo::kTypeHero)
            return static_cast<int>(i) + 1;
    return static_cast<int>(racers.size()) + 1;
}

float EndRaceLayer::gridPositionToShowHero(int heroIndex, int count, float rowHeight, float clipHeight,
                                           float gridHeight, float line) {
    // At y = 0 the bottom rows show, and lower values bring down the upper ones. Take 8 racers,
    // rows of 25, a grid of 200, a clipper of 150 and a line of 1: the floor is -49. A player in
    // 7th place gives (7 - 8) * 25 = -25, which stands. A player in 1st gives -175, which is
    // raised to -49, the top of the table.
    const float y = std::min(0.0f, static_cast<float>(heroIndex - count) * rowHeight);
    const float floor = std::min(0.0f, clipHeight - gridHeight + line);
    return std::max(y, floor);
}

float EndRaceLayer::getGridPositionToShowHero() const {
    if (!mResultGrid || !mClipper)
        return 0;
    std::vector<RacerInfo*> infos;
    for (const RefPtr<Ship>& racer : mRacersArray)
        infos.push_back(racer.get());
    const DeviceConstants c = deviceConstants();
    return gridPositionToShowHero(getHeroPosInArray(infos), static_cast<int>(infos.size()), c.rowHeight,
                                  mClipper->contentSize().height, mResultGrid->totalHeight(), c.line);
}

bool EndRaceLayer::createResultWindow() {
    if (mResultsWindow)
        return true;
    // The array keeps its own references to the ships, so the search for the player's row still
    // works after the race is let go below.
    loadRacersArray(mGameRef.get());
    // Nothing of the race is needed any more: a button may now free it at any moment.
    mGameRef = nullptr;
    const DeviceConstants c = deviceConstants();
    std::vector<RacerInfo*> infos;
    for (const RefPtr<Ship>& racer : mRacersArray)
        infos.push_back(racer.get());
    auto* grid = newAutoreleased<WKLGrid>();
    if (!grid->initWithForResults(infos, c.rowHeight, mShowAdditionalInfos)) {
        Log::error("end race: the results table cannot be made");
        return false;
    }
    mResultGrid = grid;
    grid->setAnchorPoint({0, 0});
    grid->setOpacity(kGridOpacity);
    WKLGrid* header = WKLGrid::createTitleGrid(c.rowHeight, mShowAdditionalInfos);
    // The header may be null, and it may be wider than an empty table.
    const float width = std::max(grid->totalWidth(), header ? header->totalWidth() : 0.0f);
    // The visible height of the rows. What the frame, title and header need on top of it is in
    // windowExtraHeight.
    const float v = std::min(grid->totalHeight(), c.maxGridHeight);

    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize({width + 2 * c.margin, v + c.windowExtraHeight}, 0,
                              Localization::localized("Racers"), 9999, {0, 0}, false, 1, kWindowStyle,
                              kWindowCorner, kWindowCenter)) {
        Log::error("end race: the results window cannot be made");
        return false;
    }
    mResultsWindow = window;
    window->setPosition({0, 0});
    mSwipeMenu->addChild(window);

    mClipper = WKLGrid::clipResultsInWindow(window, header, grid, c.margin, c.line, v);
    if (!mClipper)
        return false;
    // Has to wait for the clipper: without it getGridPositionToShowHero returns 0, the bottom of
    // the table.
    grid->setPosition({0, getGridPositionToShowHero()});
    VisibleScreen::enter("results");
    Log::info("end race: results of %zu racers, the player %s", mRacersArray.size(),
              mCurrentPosition > 0 ? ("placed " + std::to_string(mCurrentPosition)).c_str() : "unplaced");

    RefPtr<EndRaceLayer> self = this;
    // With a treasure window to come, the menu is left for createTreasureWindow to place and for
    // countCoins to reveal.
    if (!mShowTreasureWindow && mShowExitButton && !mMenu->parent()) {
        placeMenuIn(window);
        runAction(VLSequence::actions({VLDelayTime::actionWithDuration(kButtonsAfterResults),
                                       VLCallBlock::actionWithBlock([self] { self->moveExitButton(); })}));
    }
    runAction(VLSequence::actions({VLDelayTime::actionWithDuration(kResultsSlideDelay),
                                   VLCallBlock::actionWithBlock([self] { self->moveToResultsWindow(); })}));
    return true;
}

void EndRaceLayer::placeMenuIn(VLNode* window) {
    // The first window to ask gets the menu; later calls change nothing, since a node can have
    // just one parent.
    if (window && mMenu && !mMenu->parent())
        window->addChild(mMenu.get(), 10);
}

CGPoint EndRaceLayer::posForSwipeMenuItem(int index) const {
    const float w = VLDirector::sharedDirector()->winSize().width;
    // Index 0 is the container's resting place at x = 0, and each further index lies half a screen
    // to the left: on a 480 point screen index 1 gives -240. The height is kept.
    return {-static_cast<float>(index) * w / 2, mSwipeMenu ? mSwipeMenu->position().y : 0};
}

void EndRaceLayer::moveToResultsWindow() {
    // The treasure window is built while the container is still off the screen. Touch then stays
    // off until the slide to that window has finished, so a finger cannot interrupt the planned
    // sequence.
    if (mShowTreasureWindow)
        createTreasureWindow();
    else
        enableTouch();
    if (!mSwipeMenu)
        return;
    const CGPoint shown = posForSwipeMenuItem(0);
    if (mHud && mResultsWindow) {
        // The slide has not begun, so the box is worked out for the place where the container will
        // come to rest. Using its present position would make the HUD step aside from a place off
        // the screen.
        const CGRect box = mResultsWindow->boundingBox();
        const CGPoint low = convertToWorldSpace({shown.x + box.minX(), shown.y + box.minY()});
        const CGPoint high = convertToWorldSpace({shown.x + box.maxX(), shown.y + box.maxY()});
        mHud->stepAsideFrom({low, {high.x - low.x, high.y - low.y}});
    }
    // Ends a slide still under way, as two of them would pull the container to different places.
    mSwipeMenu->stopAllActions();
    mSwipeMenu->runAction(VLMoveTo::actionWithDuration(kSlideTime, shown));
}

void EndRaceLayer::moveToTreasureWindow() {
    if (!mTreasureWindow || !mSwipeMenu)
        return;
    // Moving the container by the window's own offset, reversed, brings that window to where the
    // results stood: a window at x = 407 needs the container at -407.
    const CGPoint target{-mTreasureWindow->position().x, mTreasureWindow->position().y};
    VisibleScreen::enter("treasure");
    RefPtr<EndRaceLayer> self = this;
    mSwipeMenu->stopAllActions();
    mSwipeMenu->runAction(
        VLSequence::actions({VLMoveTo::actionWithDuration(kSlideTime, target),
                             VLCallBlock::actionWithBlock([self] { self->enableTouch(); })}));
}

// Lays out the buttons for the window that carries them, fades them in and only then opens the
// controller. With a treasure window the shop is on the left, retry in the middle and exit on the
// right; with results alone, exit is on the left, retry on the right and the shop stays hidden.
void EndRaceLayer::moveExitButton() {
    if (!mExitButton || !mRetryButton || !mShopButton)
        return;
    if (mTreasureWindow) {
        const float w = mTreasureWindow->contentSize().width;
        mExitButton->setAnchorPoint({1, 0.5f});
        // The anchor is at half the button's height, so y = -height / 2 puts its top edge on the
        // window's bottom edge. The buttons hang just below the frame.
        mExitButton->setPosition({w, -mExitButton->contentSize().height / 2});
        mRetryButton->setAnchorPoint({0.5f, 0.5f});
        mRetryButton->setPosition({w / 2, -mRetryButton->contentSize().height / 2});
        mShopButton->setAnchorPoint({0, 0.5f});
        mShopButton->setPosition({0, -mShopButton->contentSize().height / 2});
        for (VLMenuItemSprite* b : {mExitButton.get(), mRetryButton.get(), mShopButton.get()})
            b->setVisible(true);
    } else if (mResultsWindow) {
        mExitButton->setAnchorPoint({0, 0.5f});
        mExitButton->setPosition({0, -mExitButton->contentSize().height / 2});
        mRetryButton->setAnchorPoint({1, 0.5f});
        mRetryButton->setPosition(
            {mResultsWindow->contentSize().width, -mRetryButton->contentSize().height / 2});
        mExitButton->setVisible(true);
        mRetryButton->setVisible(true);
        mShopButton->setVisible(false);
    } else {
        return;
    }
    // The hidden shop button is faded as well, which does not show it: visibility is separate from
    // opacity.
    for (VLMenuItemSprite* b : {mExitButton.get(), mRetryButton.get(), mShopButton.get()}) {
        b->setOpacity(0);
        b->runAction(VLFadeIn::actionWithDuration(kButtonFade));
    }
    // Installed this late so that the controller cannot press a button that is not on the screen
    // yet.
    setupControllerForLayer();
    Log::info("end race: buttons shown");
    if (mHasToLaunchConvo) {
        // Cleared before the launch, so another call to this method cannot start the conversation
        // twice.
        mHasToLaunchConvo = false;
        if (!mHud) {
            Log::error("end race: the championship's conversation has no HUD to play over");
            return;
        }
        // The block takes its own copies of the HUD and the choice, and so does not depend on the
        // layer's fields when it runs.
        RefPtr<HudLayer> hud = mHud;
        const Convo convo = mConvo;
        runAction(VLCallBlock::actionWithBlock([hud, convo] {
            if (convo == Convo::Win)
                hud->launchAfterWinChampionConvo();
            else
                hud->launchAfterLoseChampionConvo();
        }));
    }
}

// Needed before the results slide in, when the HUD is asked to step aside, and again when the
// buttons appear. With no HUD the first is skipped and the second ends in a log line.
void EndRaceLayer::setHud(HudLayer* hud) {
    mHud = hud;
}

EndRaceLayer::Convo EndRaceLayer::championConvoFor(int category, int place, bool winDone, bool loseDone) {
    // The last place that still counts as a win, by category: 2nd wins in category 1 but loses in
    // category 2. A place of 0 is no win in any of them.
    static constexpr int kWinLimit[] = {3, 2, 1, 1};
    if (category < 0 || category > 3)
        return Convo::None;
    const bool won = place >= 1 && place <= kWinLimit[category];
    if (won)
        return winDone ? Convo::None : Convo::Win;
    // A loss is talked about once, and not at all after the win's conversation has played. The
    // reverse does not hold: a win after a played loss still gets its conversation.
    return winDone || loseDone ? Convo::None : Convo::Lose;
}

void EndRaceLayer::prepareConvo() {
    mHasToLaunchConvo = false;
    mConvo = Convo::None;
    if (mGameMode != GameSettings::kCareerEvent || mEventType != Event::kChampionshipType)
        return;
    const ConversationLauncher* launcher = HudLayer::conversationLauncher();
    const int win = HudLayer::convoForChampion(mCategory, true);
    const int lose = HudLayer::convoForChampion(mCategory, false);
    // With no launcher both conversations count as not yet played.
    const bool winDone = launcher && launcher->hasDoneConvo(win);
    const bool loseDone = launcher && launcher->hasDoneConvo(lose);
    mConvo = championConvoFor(mCategory, mCurrentPosition, winDone, loseDone);
    mHasToLaunchConvo = mConvo != Convo::None;
}

void EndRaceLayer::enableTouch() {
    setTouchEnabled(true);
}

// ---- Treasure

int EndRaceLayer::coinIncrementFor(int coins) {
    // Only the first step: countCoins adds one to it on every tick, so the count speeds up. For
    // 100 coins the steps 1, 2, 3 and so on pass the total on the 14th tick, at 105. For 5000
    // coins the first step is 10, and the total is passed on the 91st.
    return coins < 1000 ? 1 : coins / 500;
}

int EndRaceLayer::toolIncrementFor(int tools) {
    // The first step for the tools, which also grows by one a tick: 150 tools start at 1, 400 at
    // 2.
    return tools < 200 ? 1 : tools / 200;
}

std::uint8_t EndRaceLayer::chestCoinOpacity(float clock) {
    if (clock <= kChestCoinFadeFrom)
        return 255;
    // Falls in a straight line from 255 at a clock of 1.5 to 0 at 2; at 1.75 it gives 127. Both
    // ends are bounded before the cast, because converting a float outside the byte's range is
    // undefined.
    const float o = 2 * (2 - clock) * 255;
    return o <= 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0f, o));
}

bool EndRaceLayer::createTreasureWindow() {
    if (mTreasureWindow)
        return true;
    const DeviceConstants c = deviceConstants();
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();
    const float k = tablet ? 2.0f : 1.0f;
    auto* window = newAutoreleased<WKLWindow>();
    if (!window->initWithSize(c.treasure, 0, Localization::localized("Rewards"), 9999, {0, 0}, false, 1,
                              kWindowStyle, kWindowCorner, kWindowCenter)) {
        Log::error("end race: the treasure window cannot be made");
        return false;
    }
    mTreasureWindow = window;
    mSwipeMenu->addChild(window);
    const float wh = c.treasure.height;
    // A third of the table's height, cut to a whole number. On a phone, a window 200 high with
    // margins of 7 would give (200 - 14 - 24) / 3 = 54. The rows on the left are then 81 high, so
    // two of them match the right-hand cell of 162.
    const int r = static_cast<int>((wh - 2 * c.margin - 24 * k - (tablet ? 1 : 0)) / 3);
    const float row = static_cast<float>(r);

    // The coins above the tools, each in a row half as tall again as a third of the table: a third row
    // would stand empty.
    mLeftGrid = newAutoreleased<WKLGrid>();
    if (mLeftGrid->initWithSize({110 * k, 1.5f * row}, 1, kTreasureRows)) {
        mLeftGrid->setAnchorPoint({0, 0});
        mLeftGrid->setPosition({c.margin, c.margin});
        mLeftGrid->setOpacity(kTreasureGridOpacity);
        window->addChild(mLeftGrid.get(), kTablesZ);
    }
    const float leftW = mLeftGrid->totalWidth();
    mRightGrid = newAutoreleased<WKLGrid>();
    if (mRightGrid->initWithSize({(190 - 14) * k, 3 * row}, 1, 1)) {
        mRightGrid->setAnchorPoint({0, 0});
        mRightGrid->setPosition({leftW + c.margin, c.margin});
        mRightGrid->setOpacity(kTreasureGridOpacity);
        window->addChild(mRightGrid.get(), kTablesZ);
    }
    if (VLSprite* divider = frameSprite("center.png")) {
        divider->setAnchorPoint({0, 0});
        divider->setScaleX(0.1f);
        // Stretches the picture to the table's height. The lower bound of 1 avoids a division by
        // zero for a picture with no height.
        divider->setScaleY(3 * row / std::max(1.0f, divider->contentSize().height));
        divider->setOpacity(kTreasureGridOpacity);
        divider->setColor(kDividerColor);
        divider->setPosition(mRightGrid->position());
        window->addChild(divider, 2);
    }
    mCoin = frameSprite("coin1.png");
    if (mCoin) {
        // treasureRowCentre reads the left grid's position and cell heights, so the grid has to be
        // made and placed before the icons.
        mCoin->setPosition({c.margin + c.iconX, treasureRowCentre(0)});
        window->addChild(mCoin.get(), 1);
    }
    mTool = frameSprite("tool.png");
    if (mTool) {
        mTool->setPosition({c.margin + c.iconX, treasureRowCentre(1)});
        window->addChild(mTool.get(), 1);
    }
    // To the right of the results window, on the swipe container, far enough for each to leave the screen
    // while the other is shown.
    const float resultsWidth = mResultsWindow ? mResultsWindow->contentSize().width : 0;
    window->setPosition({treasureWindowX(VLDirector::sharedDirector()->winSize().width, resultsWidth,
                                         window->contentSize().width, c.treasureX, c.margin),
                         0});
    mChest = frameSprite("treasureChestClosed.png");
    if (mChest) {
        // Inside the right-hand cell, clear of its frame.
        mChest->setAnchorPoint({1, 0.5f});
        // This is the middle of the chest's right edge, because of the anchor. constructRewards
        // relies on that when it works out where the chest begins on the left.
        mChest->setPosition(
            {mRightGrid->position().x + mRightGrid->totalWidth() - c.chestInset, wh / 2 - 20 * k});
        window->addChild(mChest.get(), 1);
    }
    RefPtr<EndRaceLayer> self = this;
    // The count waits for its own delay from here, independently of the slide that brings the
    // window into view.
    runAction(VLSequence::actions({VLDelayTime::actionWithDuration(kCountStartDelay),
                                   VLCallBlock::actionWithBlock([self] { self->startCountCoins(); })}));
    placeMenuIn(window);
    // Comes last because the reward lines are fitted between the right grid and the chest, which
    // must both be in place. The lines stay transparent until loopRewards fades them in.
    constructRewards();
    return true;
}

float EndRaceLayer::treasureRowCentre(int row) const {
    if (!mLeftGrid)
        return 0;
    // Row 0 is the top row.
    float top = mLeftGrid->position().y + mLeftGrid->totalHeight();
    // Heights grow upwards, so the walk starts at the grid's top and goes down past the rows
    // before the wanted one. With a grid at y = 7 and two rows of 81, the top is 169 and the
    // centres are 128.5 for row 0 and 47.5 for row 1.
    for (int i = 0; i < row; ++i)
        top -= mLeftGrid->cellHeight(i);
    return top - mLeftGrid->cellHeight(row) / 2;
}

VLLabelBMFont* EndRaceLayer::counterLabel(int row) {
    if (!mTreasureWindow)
        return nullptr;
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("0", kFont);
    if (!label)
        return nullptr;
    const DeviceConstants c = deviceConstants();
    // Anchored at the middle of its left edge, so longer numbers grow to the right and stay
    // centred in their row.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition({c.margin + c.labelX, treasureRowCentre(row)});
    mTreasureWindow->addChild(label, 2);
    return label;
}

void EndRaceLayer::showCount(VLLabelBMFont* label, int count) const {
    if (!label)
        return;
    label->setString(std::to_string(count));
    // A large count is drawn smaller rather than over the cell's frame.
    const DeviceConstants c = deviceConstants();
    // Each count is fitted from full size, after the new text is set; otherwise the scale left by
    // the previous number would carry over.
    label->setScale(1);
    if (mLeftGrid)
        WKLGrid::fitLabel(label, mLeftGrid->totalWidth() - c.labelX - WKLGrid::resultColumns().cellPadding);
}

void EndRaceLayer::constructRewards() {
    if (!mTreasureWindow)
        return;
    const DeviceConstants c = deviceConstants();
    const float k = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    const float gridX = mRightGrid ? mRightGrid->position().x : c.margin;
    const float gridY = mRightGrid ? mRightGrid->position().y : c.margin;
    // The lines keep to the part of the right-hand cell left of the chest, which they would reach over, a
    // little clear of it.
    constexpr float kChestGap = 3;
    // The chest is anchored on its right edge, so its scaled width is taken off to find the left
    // one. Without a chest the lines may use the cell up to its right edge.
    const float chestLeft = mChest ? mChest->position().x - mChest->contentSize().width * mChest->scaleX()
                                   : gridX + (mRightGrid ? mRightGrid->totalWidth() : 0);
    if (mNewTrophy > 0) {
        const std::optional<std::string> image = License::getTrophyImageFor(mNewTrophy);
        VLSprite* trophy = image ? frameSprite(*image) : nullptr;
        RefPtr<VLNodeRGBA> line = VLNodeRGBA::node();
        line->setCascadeOpacityEnabled(true);
        float x = 0;
        if (trophy) {
            trophy->setAnchorPoint({0, 0});
            trophy->setPosition({0, 0});
            line->addChild(trophy);
            // The name starts after the trophy and a small gap. Without a picture x stays 0 and
            // the name takes its place.
            x = trophy->contentSize().width * trophy->scale() + 5 * k;
        }
        const std::string name = mCategory >= 0 ? LicenseBundle::nameForCategory(mCategory) : "";
        const CGPoint at{mLeftGrid ? mLeftGrid->totalWidth() + c.margin + 8 * k : 8 * k, c.margin + 10 * k};
        if (VLLabelBMFont* label = VLLabelBMFont::labelWithString(name, kFont)) {
            label->setAnchorPoint({0, 0});
            label->setPosition({x, 0});
            line->addChild(label);
            // What is left for the name on its line. With the chest beginning at 220, the line at
            // 125 and a trophy 30 wide on a phone, x is 35 and the name gets 220 - 3 - 125 - 35 =
            // 57 points.
            WKLGrid::fitLabel(label, chestLeft - kChestGap * k - at.x - x);
        }
        line->setPosition(at);
        line->setOpacity(0);
        mTreasureWindow->addChild(line.get(), 3);
        // The trophy's line goes in before the boats, so it is the first one shown.
        mRewardNodeArray.push_back(line);
    }
    for (const RefPtr<RozaStats>& roza : mUnlockedRozaArray) {
        if (!roza)
            continue;
        RefPtr<VLNodeRGBA> line = VLNodeRGBA::node();
        line->setCascadeOpacityEnabled(true);
        // The boat with "NEW!" over it: beside the boat, the word would reach over the chest.
        const float x = (gridX + chestLeft) / 2;
        // Used when the boat's picture is missing: the word then stands just above the point where
        // the boat's centre would have been.
        float top = gridY + 32 * k;
        if (VLSprite* boat = frameSprite(RozaStats::spriteNameForRozaType(roza->rozaInfos().rozaType))) {
            boat->setPosition({x, gridY + 32 * k});
            line->addChild(boat);
            top = boat->boundingBox().maxY();
        }
        if (VLLabelBMFont* label = VLLabelBMFont::labelWithString(Localization::localized("NEW!"), kFont)) {
            label->setAnchorPoint({0.5f, 0});
            label->setPosition({x, top + 3 * k});
            line->addChild(label);
        }
        line->setPosition({0, 0});
        line->setOpacity(0);
        mTreasureWindow->addChild(line.get(), 3);
        mRewardNodeArray.push_back(line);
    }
}

// Runs once after the window is built and again when a trophy's gold is added. mCurrentCoins is
// not reset, so the second run goes on from the number already shown and reuses its label.
void EndRaceLayer::startCountCoins() {
    if (!mTreasureWindow)
        return;
    if (!mCoinsLabel)
        mCoinsLabel = counterLabel(0);
    showCount(mCoinsLabel.get(), mCurrentCoins);
    if (mCoinsLabel)
        mCoinsLabel->setVisible(true);
    mCoinsIncrement = coinIncrementFor(mCoinGained);
    launchChestAnim();
    schedule(&EndRaceLayer::countCoins, kCoinTick);
}

void EndRaceLayer::countCoins(float) {
    // With nothing to count, the first tick skips the sound and goes straight to the end below.
    if (mCurrentCoins < mCoinGained) {
        if (WKLSounds* sounds = WKLSounds::existingInstance())
            sounds->playSFX(kCountSound, false);
        mCurrentCoins += mCoinsIncrement;
        ++mCoinsIncrement;
    }
    if (mCurrentCoins >= mCoinGained) {
        // The growing steps usually overshoot, so the shown count is brought back to the exact
        // total.
        mCurrentCoins = mCoinGained;
        unschedule(&EndRaceLayer::countCoins);
        stopCoinAnim();
        if (mCoinsAnimHolder)
            mCoinsAnimHolder->setVisible(false);
        // The coins are counted a second time for a trophy's gold. Without this flag that run
        // would start the tools again, whose end adds the gold again, and the chain would never
        // stop.
        if (!mHasCountedTools) {
            mHasCountedTools = true;
            startCountTool();
            // The buttons do not wait for the tools or the rewards: they come a fixed delay after
            // the first coin count, while the rest may still be running.
            if (mShowExitButton) {
                RefPtr<EndRaceLayer> self = this;
                runAction(
                    VLSequence::actions({VLDelayTime::actionWithDuration(kButtonsAfterCoins),
                                         VLCallBlock::actionWithBlock([self] { self->moveExitButton(); })}));
            }
        }
        Log::info("end race: counted %d coins", mCurrentCoins);
    }
    // Placed after the correction above so that the label never shows an overshot number.
    showCount(mCoinsLabel.get(), mCurrentCoins);
}

void EndRaceLayer::stopCoinAnim() {
    if (mCoinsAnimHolder)
        mCoinsAnimHolder->stopAllActions();
}

void EndRaceLayer::startCountTool() {
    if (!mTreasureWindow)
        return;
    if (!mToolLabel)
        mToolLabel = counterLabel(1);
    showCount(mToolLabel.get(), mCurrentTool);
    mToolIncrement = toolIncrementFor(mToolGained);
    schedule(&EndRaceLayer::countTool, kToolTick);
}

// Counts the way countCoins does, with a step that grows by one and a last value cut to the total.
// Its end starts the rewards, and with no tools that happens on the first tick.
void EndRaceLayer::countTool(float) {
    if (mCurrentTool < mToolGained) {
        if (WKLSounds* sounds = WKLSounds::existingInstance())
            sounds->playSFX(kCountSound, false);
        mCurrentTool += mToolIncrement;
        ++mToolIncrement;
    }
    if (mCurrentTool >= mToolGained) {
        mCurrentTool = mToolGained;
        unschedule(&EndRaceLayer::countTool);
        stopCoinAnim();
        if (mCoinsAnimHolder)
            mCoinsAnimHolder->setVisible(false);
        Log::info("end race: counted %d tools", mCurrentTool);
        startShowRewards();
    }
    showCount(mToolLabel.get(), mCurrentTool);
}

void EndRaceLayer::startShowRewards() {
    if (mRewardNodeArray.empty())
        return;
    // The gold raises the goal, and the coins run again from where they stand: 300 counted coins
    // and 500 of gold make the counter climb from 300 to 800. constructRewards adds a line for
    // every trophy, so the check for an empty list above does not pass over the gold.
    if (mNewTrophy >= 1) {
        mCoinGained += mTrophyGoldGained;
        startCountCoins();
    }
    loopRewards();
}

// Shows one reward line, then calls itself from the end of its own sequence, and so goes round the
// list without end. A single line fades in and out over and over.
void EndRaceLayer::loopRewards() {
    if (mRewardNodeArray.empty())
        return;
    if (mCurrentRewardNodeCount >= mRewardNodeArray.size())
        mCurrentRewardNodeCount = 0;
    VLNodeRGBA* line = mRewardNodeArray[mCurrentRewardNodeCount].get();
    ++mCurrentRewardNodeCount;
    line->setOpacity(0);
    // The line belongs to the layer and holds this endless sequence, so a strong reference would
    // keep the layer alive for good. Once the layer is gone the loop simply stops.
    WeakRef<EndRaceLayer> self = this;
    line->runAction(VLSequence::actions(
        {VLFadeIn::actionWithDuration(kRewardFade), VLDelayTime::actionWithDuration(kRewardShow),
         VLFadeOut::actionWithDuration(kRewardFade), VLCallBlock::actionWithBlock([self] {
             if (EndRaceLayer* layer = self.get())
                 layer->loopRewards();
         })}));
}

void EndRaceLayer::launchChestAnim() {
    if (!mChest || !mTreasureWindow)
        return;
    if (VLSpriteFrame* open =
            VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("treasureChestOpen.png"))
        mChest->setDisplayFrame(open);
    const DeviceConstants c = deviceConstants();
    // The chest opens again for the trophy's gold, so coins left from the first burst are removed
    // before new ones are made.
    for (const RefPtr<VLSprite>& coin : mSpriteArray)
        coin->removeFromParentAndCleanup(true);
    mSpriteArray.clear();
    for (int i = 0; i < kChestCoins; ++i) {
        VLSprite* coin = frameSprite("coinAnim1.png");
        if (!coin)
            break;
        coin->setVisible(false);
        // The coins are children of the chest, so their paths are in the chest's own points and
        // move along with it.
        coin->setPosition(c.chestMouth);
        mChest->addChild(coin, 1);
        mSpriteArray.emplace_back(coin);
        const float u1 = rand01();
        const float u2 = rand01();
        const float u3 = rand01();
        // Speeds are in points per tick. The coin goes left at 1 to just under 1.5 times the base
        // speed, and up at the base speed plus a random share of the spread.
        mChestCoinSpeed[std::size_t(i)] = {-c.coinVelocityX - (c.coinVelocityX / 2) * u1,
                                           c.coinVelocityY + c.coinSpreadY * u2};
        // The clock starts between -1.98 and 0, and runActions leaves a coin hidden and still
        // until it passes 0. The coins therefore leave the chest one after another; a draw of 0.5
        // waits for one whole unit of the clock.
        mChestCoinTime[std::size_t(i)] = -2 * u3;
    }
    launchActions();
    mChestRunning = true;
    schedule(&EndRaceLayer::runActions, kChestTick);
    if (!mCoinsAnimHolder) {
        mCoinsAnimHolder = VLNode::node();
        mTreasureWindow->addChild(mCoinsAnimHolder.get(), 2);
    }
    const CGPoint chest = mChest->position();
    mCoinsAnimHolder->setPosition({chest.x - 100, chest.y + 20});
}

void EndRaceLayer::launchActions() {
    VLAnimation* animation = VLAnimationCache::sharedAnimationCache()->animationByName("chest_coin_anim");
    if (!animation)
        return;
    for (const RefPtr<VLSprite>& coin : mSpriteArray) {
        // The cached animation is shared, so each coin gets a copy before its frame time is
        // changed. The random time keeps the coins from spinning in step.
        RefPtr<VLAnimation> own = animation->copy();
        own->setDelayPerUnit(Tools::frandWithRange(0.06f, 0.1f));
        if (VLAnimate* animate = VLAnimate::actionWithAnimation(own.get()))
            coin->runAction(VLRepeatForever::actionWithAction(animate));
    }
}

void EndRaceLayer::runActions(float) {
    bool allDone = true;
    for (std::size_t i = 0; i < mSpriteArray.size(); ++i) {
        float& clock = mChestCoinTime[i];
        // Adds the fixed tick and ignores the time passed in. Movement is per call as well, so a
        // coin's path has the same shape at any frame rate.
        clock += kChestTick;
        VLSprite* coin = mSpriteArray[i].get();
        if (clock > 0) {
            coin->setVisible(true);
            CGPoint& v = mChestCoinSpeed[i];
            const CGPoint p = coin->position();
            coin->setPosition({p.x + v.x, p.y + v.y});
            // Gravity is taken off after the move, so the first step uses the full starting speed.
            v.y -= deviceConstants().coinGravity;
        }
        if (clock > kChestCoinFadeFrom)
            coin->setOpacity(chestCoinOpacity(clock));
        // One coin whose clock is short of the stop keeps the whole timer running. With no coins
        // at all, it stops on the first call.
        if (clock < kChestCoinsStop)
            allDone = false;
    }
    if (allDone) {
        unschedule(&EndRaceLayer::runActions);
        mChestRunning = false;
    }
}

// ---- Touch

void EndRaceLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Returning false for a missing touch leaves it unclaimed.
bool EndRaceLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    return touch && touchBeganAt(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void EndRaceLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (touch)
        touchMovedTo(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void EndRaceLayer::vlTouchEnded(VLTouch*, VLEvent*) {
    touchEnded();
}

void EndRaceLayer::vlTouchCancelled(VLTouch*, VLEvent*) {
    touchEnded();
}

bool EndRaceLayer::touchBeganAt(CGPoint point) {
    // One finger at a time: a second one is turned away until touchEnded clears the flag.
    if (mIsSwiping || !mSwipeMenu)
        return false;
    mIsSwiping = true;
    mLastTouchPos = point;
    mHasStartedInScrollingZone = false;
    if (mResultsWindow) {
        // The whole results window counts here, frame included, not just its rows. While the
        // treasure is shown that window is off the screen, so touches then can only swipe.
        const CGPoint p = mResultsWindow->convertToNodeSpace(point);
        const CGSize s = mResultsWindow->contentSize();
        mHasStartedInScrollingZone = p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
    }
    mIsScrolling = false;
    mHasMoved = false;
    // The finger takes over the container wherever a slide has brought it; touchEnded sends it on
    // to a resting place.
    mSwipeMenu->stopAllActions();
    return true;
}

void EndRaceLayer::touchMovedTo(CGPoint point) {
    if (!mIsSwiping || !mSwipeMenu)
        return;
    const float dx = point.x - mLastTouchPos.x;
    const float dy = point.y - mLastTouchPos.y;
    // The first move settles the direction for the whole touch. A move of 2 across and 6 down that
    // began on the results scrolls the rows; an equal move counts as a swipe.
    if (!mHasMoved) {
        mHasMoved = true;
        mIsScrolling = mHasStartedInScrollingZone && std::fabs(dy) > std::fabs(dx);
    }
    if (mIsScrolling) {
        if (mResultGrid && mClipper) {
            CGPoint g = mResultGrid->position();
            // The same limits as in gridPositionToShowHero, and never above 0, as the clamp
            // requires.
            const float floor = std::min(0.0f, mClipper->contentSize().height - mResultGrid->totalHeight() +
                                                   deviceConstants().line);
            g.y = std::clamp(g.y + dy, floor, 0.0f);
            mResultGrid->setPosition(g);
        }
    } else {
        CGPoint s = mSwipeMenu->position();
        const float leftmost = leftmostSwipeX();
        // With no treasure window both limits are 0, so the container cannot be dragged off its
        // place.
        s.x = std::clamp(s.x + dx, leftmost, 0.0f);
        mSwipeMenu->setPosition(s);
    }
    mLastTouchPos = point;
}

void EndRaceLayer::touchEnded() {
    if (mIsSwiping && !mIsScrolling && mSwipeMenu) {
        const float leftmost = leftmostSwipeX();
        const CGPoint s = mSwipeMenu->position();
        // Settles on the nearer window. With the treasure at -407 the border is -203.5: let go at
        // -204 and it slides on to the treasure, at -203 it returns to the results.
        const float x = s.x < 0.5f * leftmost ? leftmost : 0.0f;
        mSwipeMenu->stopAllActions();
        mSwipeMenu->runAction(VLMoveTo::actionWithDuration(kSlideTime, {x, s.y}));
    }
    mIsSwiping = false;
    mIsScrolling = false;
}

float EndRaceLayer::leftmostSwipeX() const {
    // The same x that moveToTreasureWindow slides to, so a swipe and the planned slide end at one
    // place. The minimum keeps it from ever being positive.
    return mTreasureWindow ? std::min(0.0f, -mTreasureWindow->position().x) : 0.0f;
}

// ---- Controller and buttons

void EndRaceLayer::createNavig(std::span<VLNode* const> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    // One row with a column for each item, so the controller moves sideways between the buttons.
    mNavigButton->initWithSize({static_cast<float>(items.size()), 1}, true);
    mNavigButton->populateContainer(items);
}

void EndRaceLayer::setupControllerForLayer() {
    // Weak because the layer holds the profile that holds this callback.
    WeakRef<EndRaceLayer> self = this;
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [self](bool pressed, int code) {
                                                    if (EndRaceLayer* layer = self.get())
                                                        layer->handleControl(pressed, code);
                                                });
}

void EndRaceLayer::handleControl(bool pressed, int code) {
    // The navigation gets the press first, and only one it does not take is looked at as a way
    // back.
    if (!pressed || !mNavigButton || mNavigButton->pressControl(code))
        return;
    // Back works as the exit button, but only once that button is visible, so it cannot cut the
    // results short.
    if (ControlEvent::isBack(code) && mExitButton && mExitButton->visible())
        Navig2DMenuContainer::pressItem(mExitButton.get());
}

void EndRaceLayer::onExit() {
    if (mControlProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    // Lets go of the race when the layer leaves before createResultWindow has done so.
    mGameRef = nullptr;
    VLLayer::onExit();
}

void EndRaceLayer::leaveTo(bool shop) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(kExitSound, false);
    const int mode = ProfileSettings::sharedInstance()->currentGameSettings().gamemode;
    // The plain exit goes on only for game modes in this range; the shop can be reached from any
    // mode.
    if (!shop && (mode < GameSettings::kLicenseTest || mode > GameSettings::kIntroRace))
        return;
    if (mIsLeaving)
        return;
    mIsLeaving = true;
    // Stored before the scene to go back to is made, so that the choice is already in place when
    // it is built.
    if (shop)
        ProfileSettings::sharedInstance()->setMenuSettings(5, 1);
    Log::info("end race: %s", shop ? "to the shop" : "back to the menus");
    VLScene* back = mScenes.back ? mScenes.back() : nullptr;
    if (!back) {
        Log::error("end race: no scene to go back to");
        // Nothing was replaced, so the buttons are made usable again for another try.
        mIsLeaving = false;
        return;
    }
    VLScene* fade = VLTransitionFade::transitionWithDuration(kLeaveFade, back);
    // If the fade cannot be made, the scene is changed without one.
    VLDirector::sharedDirector()->replaceScene(fade ? fade : back);
}

void EndRaceLayer::onExitButton() {
    leaveTo(false);
}

void EndRaceLayer::onShopButton() {
    leaveTo(true);
}

void EndRaceLayer::onRetryButton() {
    // Shares its flag with leaveTo, so of two buttons pressed close together only the first
    // changes the scene.
    if (mIsLeaving)
        return;
    mIsLeaving = true;
    if (mRetryButton)
        mRetryButton->setIsEnabled(false);
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(kRetrySound, false);
    Log::info("end race: retry");
    VLScene* race = mScenes.race ? mScenes.race() : nullptr;
    if (!race) {
        Log::error("end race: the race cannot be built again");
        return;
    }
    VLDirector::sharedDirector()->replaceScene(race);
}
