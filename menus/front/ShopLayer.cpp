/*
 * Builds the boat shop and moves it on and off the screen. initWithParent() makes the windows,
 * buttons and boat carousel once and leaves the layer invisible, with its parts parked outside the
 * edges. showMenu() slides them in; hideMenu() and hideMenuInstantly() take them out and write the
 * settings to disk. While mConfirmationWindow is set the shop is modal: dimmed, and claiming
 * touches ahead of what lies behind it. Button actions and delayed steps hold the layer weakly, so
 * they do nothing once it is gone.
 */
#include "menus/front/ShopLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/ShopLook.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLSlotMenu.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

using platform::Localization;
using platform::Log;

namespace shop_look {

PilotPlayer* player() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

void play(int soundId, float pitch) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, soundId, false);
}

// Sizes are written in base units and multiplied by this factor: at 2, a window of 160 by 45 is
// made 320 by 90. placeButtons() takes a factor above 1 to mean a tablet.
float k() {
    return MenuButtons::deviceFactor();
}

// The text is a localization key and is looked up here, so callers pass it untranslated. The
// window is autoreleased: the caller has to keep it or add it to a node. Null when it cannot be
// initialised.
WKLWindow* window(CGSize size, std::uint8_t opacity, const std::string& text, int anchor, int style,
                  vlColor3B corner, vlColor3B centre) {
    auto* made = newAutoreleased<WKLWindow>();
    if (!made->initWithSize(size, opacity, Localization::localized(text), 100000, {0, 0}, false, anchor,
                            style, corner, centre))
        return nullptr;
    return made;
}

// A missing frame is logged and gives null, so callers test the result before they place it.
VLSprite* frame(const std::string& name) {
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(name);
    if (!sprite)
        Log::error("shop: the frame %s is missing", name.c_str());
    return sprite;
}

// Unlike window(), this shows the text as given, so the caller translates it first. The parent
// must not be null; it keeps the label alive.
VLLabelBMFont* label(const std::string& text, const char* font, CGPoint at, float scale, CGPoint anchor,
                     VLNode* parent, int z) {
    VLLabelBMFont* made = VLLabelBMFont::labelWithString(text, font);
    if (!made)
        return nullptr;
    made->setAnchorPoint(anchor);
    made->setPosition(at);
    made->setScale(scale);
    parent->addChild(made, z);
    return made;
}

// Accepts null, so the loops that show and hide the shop can list nodes whose creation failed.
void show(VLNode* node, bool visible) {
    if (node)
        node->setVisible(visible);
}

} // namespace shop_look

namespace {

constexpr vlColor3B kShopGrey{166, 166, 166};
constexpr float kFast = 0.2f;
constexpr float kSlow = 0.4f;
// How far below the screen the bottom buttons are parked, in base units. They are anchored at
// their lower edge and 42 high, so at -105 their top is at -63 and nothing shows.
constexpr float kHiddenDrop = 105;

// A null face gives a null button, which lets createShopMenu() check all its buttons in one place.
// The item keeps the action, so the action must not hold the layer strongly.
VLMenuItemSprite* button(WKLWindow* face, std::function<void()> action) {
    if (!face)
        return nullptr;
    return WKLWindow::buttonWithFace(face, WKLWindow::PressedLook::Greyed,
                                     [action = std::move(action)](VLMenuItem*) { action(); });
}

// Whatever the node was running is stopped first; otherwise a hide begun during a show would fight
// the older move over the position. Zero seconds or less places the node at once.
void moveTo(VLNode* node, CGPoint to, float seconds) {
    if (!node)
        return;
    node->stopAllActions();
    if (seconds <= 0)
        node->setPosition(to);
    else
        node->runAction(VLMoveTo::actionWithDuration(seconds, to));
}

} // namespace

// ---- Construction

ShopLayer::ShopLayer() = default;

ShopLayer::~ShopLayer() = default;

ShopLayer* ShopLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<ShopLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

// Returns false as soon as a required part fails, and layerWithParent() then hands out null.
// createShopMenu() has to come before the pad's grid at the end, which takes the back and race
// link buttons it makes.
bool ShopLayer::initWithParent(MainMenuLayer* parent) {
    if (!VLLayerColor::initWithColor({0, 0, 0, 0}))
        return false;
    mParentLayer = parent;
    mOverrideQuickLinkCategory = -1;
    WKLGrid::preloadTextures();
    setTouchMode(kVLTouchesOneByOne);
    createGoldCostContainer();
    createToolCostContainer();
    if (!createShopMenu() || !createPartsWindow())
        return false;

    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    std::vector<VLMenuItem*> items = buildArrayForRoza();
    if (items.empty()) {
        Log::error("shop: no boat could be shown");
        return false;
    }
    // The last argument depends on the screen's shape: 1136 by 640 has a ratio of 1.775 and gives
    // 5, while 1024 by 768 has 1.33 and gives 4.
    auto* carousel = newAutoreleased<ScrollingMenu>();
    if (!carousel->initWithArray(items, {win.width * 0.5f, win.height - 85 * f}, 200 * f,
                                 win.width / win.height > 1.7f ? 5 : 4))
        return false;
    carousel->setSwipeOnlyOnMenu(true);
    carousel->properties().fAnimSpeed = 0.9f;
    carousel->setIsAutoSelectingAtOrigin(true);
    carousel->setHasScaleDown(true);
    // Starts transparent, because showMenu() brings it in by fading it up to 255.
    carousel->setOpacity(0);
    addChild(carousel, -1);
    mBoatsMenu = carousel;

    createStatsBars({100 * f, 12 * f}, {90 * f, 10 * f});
    setupSlotsPos();
    loadPos();

    // Empty stand-ins of the carousel and the slot area in the pad's grid.
    mBidonScrollMenu = VLMenuItemSprite::itemWithNormalSprite(VLNode::node(), nullptr);
    mBidonGearArea = VLMenuItemSprite::itemWithNormalSprite(VLNode::node(), nullptr);
    const std::array<VLNode*, 4> grid{mBidonScrollMenu.get(), mBidonGearArea.get(), mBackButItem.get(),
                                      mQuickEventLink.get()};
    createNavig(grid);
    schedule(&ShopLayer::update, kAchievementInterval);
    observePurchases();
    setVisible(false);
    return true;
}

// Makes the windows and button faces, then the buttons over those faces, and at the end parks the
// movable ones outside the screen. A missing window or button makes it return false; a missing
// currency icon is only left off.
bool ShopLayer::createShopMenu() {
    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // The layer owns the buttons and the buttons own their actions, so a strong reference here
    // would form a cycle that keeps the layer alive for good.
    WeakRef<ShopLayer> weak(this);
    // Turns a method without arguments into a button action: act(&ShopLayer::askBuy) gives a
    // function that calls askBuy() if the layer still exists.
    auto act = [weak](void (ShopLayer::*method)()) {
        return [weak, method] {
            if (ShopLayer* self = weak.get())
                (self->*method)();
        };
    };

    mManufacturerWindow =
        shop_look::window({160 * f, 45 * f}, 240, "Boats List", 4, 0, kShopGrey, shop_look::kBlue);
    mStatsWindow = shop_look::window({232 * f, 150 * f}, 240, "Information", 1, WKLWindow::kStyleHeader,
                                     shop_look::kYellow, shop_look::kBlue);
    mSystemWindow = shop_look::window({232 * f, 150 * f}, 240, "Roza Systems", 1,
                                      WKLWindow::kStyleLive | WKLWindow::kStyleHeader, shop_look::kYellow,
                                      shop_look::kBlue);
    WKLWindow* backFace = shop_look::window({100 * f, 42 * f}, 250, "Back", 4, WKLWindow::kStyleLive,
                                            shop_look::kRed, shop_look::kBlue);
    WKLWindow* buyFace =
        shop_look::window({100 * f, 42 * f}, 250, "Buy", 4, 0, shop_look::kGreen, shop_look::kBlue);
    // The two trailing spaces are part of the localization key, so trimming them would look up a
    // different entry.
    WKLWindow* buyMoreFace = shop_look::window({shop_look::kMoreWidth * f, 42 * f}, 250, "More  ", 4, 0,
                                               shop_look::kGreen, shop_look::kBlue);
    WKLWindow* upgradeMoreFace = shop_look::window({shop_look::kMoreWidth * f, 42 * f}, 250, "More  ", 4, 0,
                                                   shop_look::kGreen, shop_look::kBlue);
    WKLWindow* upgradeFace = shop_look::window({110 * f, 42 * f}, 250, "Upgrade", 4, WKLWindow::kStyleLive,
                                               shop_look::kGreen, shop_look::kBlue);
    WKLWindow* selectFace =
        shop_look::window({90 * f, 42 * f}, 250, "Select", 4, 0, shop_look::kYellow, shop_look::kBlue);
    WKLWindow* linkFace =
        shop_look::window({63 * f, 42 * f}, 250, "", 4, WKLWindow::kStyleLive | WKLWindow::kStyleFooter,
                          shop_look::kGreen, kShopGrey);
    // Tested before the code below reads the faces' sizes and adds icons to them.
    if (!mManufacturerWindow || !mStatsWindow || !mSystemWindow || !backFace || !buyFace || !buyMoreFace ||
        !upgradeMoreFace || !upgradeFace || !selectFace || !linkFace)
        return false;
    mUpgradeFace = upgradeFace;
    // The currency icon at the right end of the two "More" buttons.
    for (auto [face, icon] : {std::pair{buyMoreFace, "coin1.png"}, std::pair{upgradeMoreFace, "tool.png"}})
        if (VLSprite* sprite = shop_look::frame(icon)) {
            const CGSize size = face->contentSize();
            // Centred 22 units in from the right edge; on a face 42 high at factor 1 that puts the
            // icon at y 21.
            sprite->setPosition({size.width - 22 * f, size.height / 2});
            face->addChild(sprite, 1);
        }
    if (VLSprite* icon = shop_look::frame("racesButtonIcon.png")) {
        const CGSize size = linkFace->contentSize();
        icon->setPosition({size.width / 2, size.height / 2});
        linkFace->addChild(icon, 1);
    }
    // Makes the icon fade along with the face; without it an opacity set on the face would leave
    // the icon as it is.
    linkFace->setCascadeOpacityEnabled(true);

    // The sound is played before the layer is asked, so it is heard even when closeAndGoToParent()
    // returns early because the menu is off.
    mBackButItem = button(backFace, [weak] {
        shop_look::play(kSoundConfirm, kBackPitch);
        if (ShopLayer* self = weak.get())
            self->closeAndGoToParent();
    });
    mBuyButItem = button(buyFace, act(&ShopLayer::askBuy));
    // The flag tells the two More buttons apart: false from the one with the coin, true from the
    // one with the tool.
    mBuyMoreButItem = button(buyMoreFace, [weak] {
        if (ShopLayer* self = weak.get())
            self->openStore(false);
    });
    mUpgradeMoreButItem = button(upgradeMoreFace, [weak] {
        if (ShopLayer* self = weak.get())
            self->openStore(true);
    });
    mUpgradeButItem = button(upgradeFace, act(&ShopLayer::askUpgrade));
    mSelectButItem = button(selectFace, act(&ShopLayer::selectRoza));
    mQuickEventLink = button(linkFace, act(&ShopLayer::goToEvents));
    if (!mBackButItem || !mBuyButItem || !mBuyMoreButItem || !mUpgradeMoreButItem || !mUpgradeButItem ||
        !mSelectButItem || !mQuickEventLink)
        return false;

    mManufacturerWindow->setAnchorPoint({0.5f, 1});
    // Anchored at its top and 45 high, the title window has its lower edge 57 units above the
    // screen here.
    mManufacturerWindow->setPosition({win.width / 2, win.height + 102 * f});
    addChild(mManufacturerWindow.get());
    mStatsWindow->setAnchorPoint({1, 1});
    addChild(mStatsWindow.get(), -1);
    mSystemWindow->setAnchorPoint({0, 1});
    addChild(mSystemWindow.get(), -1);
    mBackButItem->setAnchorPoint({0, 0});
    // These five share the bottom right corner. Anchoring them there lines up their right edges
    // whatever their widths, and all but Buy start invisible so that they do not cover each other.
    for (VLMenuItemSprite* right : {mBuyButItem.get(), mBuyMoreButItem.get(), mUpgradeMoreButItem.get(),
                                    mUpgradeButItem.get(), mSelectButItem.get()})
        right->setAnchorPoint({1, 0});
    // placeButtons() leaves this button and Upgrade out, so they get their final place here and
    // are kept out of sight by their visibility alone.
    mUpgradeMoreButItem->setPosition({win.width - 5 * f, 5 * f});
    mUpgradeButItem->setPosition({win.width - 5 * f, 5 * f});
    for (VLMenuItemSprite* hidden :
         {mBuyMoreButItem.get(), mUpgradeMoreButItem.get(), mUpgradeButItem.get(), mSelectButItem.get()})
        hidden->setVisible(false);
    mQuickEventLink->setAnchorPoint({0, 1});

    const CGSize statsSize = mStatsWindow->contentSize();
    mStatsContainer = VLNode::node();
    mStatsWindow->addChild(mStatsContainer.get(), 1);
    // Lines wrap at the window's width less 10 units, 222 at factor 1. The 0.9 scale set below
    // then shrinks a full line to about 200, which leaves a margin on both sides.
    mInfoLabel = VLLabelBMFont::labelWithString("", shop_look::kOutlineFont, statsSize.width - 10 * f,
                                                kVLTextAlignmentCenter);
    if (mInfoLabel) {
        mInfoLabel->setScale(0.9f);
        // Anchored at its top, so a longer text grows downward from 30 units below the window's
        // upper edge.
        mInfoLabel->setAnchorPoint({0.5f, 1});
        mInfoLabel->setPosition({statsSize.width / 2, statsSize.height - 30 * f});
        mInfoLabel->setVisible(false);
        mStatsWindow->addChild(mInfoLabel.get(), 2);
    }
    // A locked boat's requirement, beside its stat bars: at the bottom right, where the buttons a locked
    // boat does not have would stand, the trophy before the text.
    mLockInfoContainer = VLNode::node();
    mLockInfoContainer->setVisible(false);
    mLockInfoContainer->setPosition({win.width - 5 * f, 26 * f});
    addChild(mLockInfoContainer.get(), 2);
    // The 0 fills %d and the string fills %@, giving "Requires 0 more Class C" before translation.
    // The right-hand anchor makes longer text reach further left, so the trophy can be placed only
    // after the label.
    mLockInfoLabel =
        shop_look::label(LocalizedFormat::format("Requires %d more %@", {0, std::string("Class C")}),
                         shop_look::kOutlineFont, {0, 0}, 0.9f, {1, 0.5f}, mLockInfoContainer.get());
    mLockInfoSprite = shop_look::frame(Event::getTrophyImageFor(1).value_or("large_bronze_trophy.png"));
    if (mLockInfoSprite) {
        mLockInfoContainer->addChild(mLockInfoSprite.get());
        shop_look::placeBefore(mLockInfoSprite.get(), mLockInfoLabel.get());
    }

    mShopMenu = VLMenu::menuWithItems({mBackButItem.get(), mBuyButItem.get(), mBuyMoreButItem.get(),
                                       mUpgradeMoreButItem.get(), mUpgradeButItem.get(), mSelectButItem.get(),
                                       mQuickEventLink.get()});
    // With the menu at the origin its items' positions are the layer's own coordinates, which
    // placeButtons() relies on.
    mShopMenu->setPosition({0, 0});
    addChild(mShopMenu.get());
    placeButtons(false, 0);
    return true;
}

// Moves the parts to their places or out of the screen. The seconds only choose between jumping,
// at 0, and sliding: each slide then takes kFast or kSlow, not the time passed in. The title
// window must exist, as its width is read here.
void ShopLayer::placeButtons(bool shown, float seconds) {
    const float f = shop_look::k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const bool tablet = f > 1;
    // The upper edge of the two side windows. These distances are not multiplied by the factor: a
    // screen 320 high gives 200, a tablet 768 high gives 464.
    const float windowsY = win.height - (tablet ? 304 : 120);
    const float titleHalf = mManufacturerWindow->contentSize().width / 2;
    // The race link stands 5 units to the right of the title window: on a screen 480 wide at
    // factor 1 that is 240 + 80 + 5 = 325.
    const float linkX = win.width / 2 + titleHalf + 5 * f;
    const float low = shown ? 5 * f : -kHiddenDrop * f;
    const float top = shown ? win.height - 2 * f : win.height + 102 * f;
    moveTo(mManufacturerWindow.get(), {win.width / 2, top}, seconds > 0 ? kFast : 0);
    // Anchored at its right edge and 232 wide, the hidden stats window has its left edge 72 units
    // beyond the screen. The systems window mirrors this on the left.
    moveTo(mStatsWindow.get(), {shown ? win.width - 4 * f : win.width + 304 * f, windowsY},
           seconds > 0 ? kSlow : 0);
    moveTo(mSystemWindow.get(), {shown ? 4 * f : -304 * f, windowsY}, seconds > 0 ? kSlow : 0);
    moveTo(mBackButItem.get(), {5 * f, low}, seconds > 0 ? kSlow : 0);
    for (VLMenuItemSprite* right : {mBuyButItem.get(), mBuyMoreButItem.get(), mSelectButItem.get()})
        moveTo(right, {win.width - 5 * f, low}, seconds > 0 ? kFast : 0);
    moveTo(mQuickEventLink.get(), {linkX, top}, seconds > 0 ? kFast : 0);
}

// The window must not be null. At depth 10 it covers the shop but stays below a conversation,
// which is added at 30. vlTouchBegan() and registerWithTouchDispatcher() both test
// mConfirmationWindow, so it has to be set for as long as the window is up.
void ShopLayer::openConfirmation(WKLWindow* confirm) {
    const CGSize win = VLDirector::sharedDirector()->winSize();
    confirm->setPosition({win.width / 2, win.height / 2});
    addChild(confirm, 10);
    mConfirmationWindow = confirm;
    setOpacity(kModalOpacity);
    changeEventDelegatesForModalWindow();
}

// Ends the modal state only; the window itself is not removed from the layer here.
void ShopLayer::closeConfirmation() {
    mConfirmationWindow = nullptr;
    setOpacity(0);
    reinitEventDelegates();
}

// ---- Conversations and achievements

bool ShopLayer::launchConvo(int id) {
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, this);
    if (!conversation) {
        Log::error("shop: conversation %d has no window", id);
        return false;
    }
    conversation->setPosition({0, 0});
    // Added before it starts, so that the conversation begins as part of the layer's tree.
    addChild(conversation, 30);
    conversation->startConvo();
    return true;
}

// Works at the interval set in initWithParent(), so the elapsed time is not needed. The refresh is
// asked for before the deferred achievements are gone through.
void ShopLayer::update(float /*dt*/) {
    if (AchievementHandler* handler = AchievementHandler::sharedInstance()) {
        handler->refreshAchievementData(nullptr);
        handler->updateDeferedAchievements();
    }
}

// ---- Showing and hiding

void ShopLayer::showMenu() {
    // Both ways of hiding leave the menu disabled, and the layer or the carousel may be invisible,
    // so these are restored before anything slides in.
    setVisible(true);
    mBoatsMenu->setVisible(true);
    mShopMenu->setVisible(true);
    mShopMenu->setEnabled(true);
    for (VLNode* node : {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
                         static_cast<VLNode*>(mLabelTools.get()), static_cast<VLNode*>(mToolSpi.get())})
        shop_look::show(node, true);
    placeButtons(true, kSlow);
    // This also cancels a hide that is still fading; its last step would otherwise make the
    // carousel invisible just after it came back.
    mBoatsMenu->stopAllActions();
    mBoatsMenu->runAction(VLFadeTo::actionWithDuration(0.5f, 255));
    showBalance();
    // Until the tutorial is over the link to the races stays hidden.
    const bool tutoOver = ProfileSettings::sharedInstance()->isTutoOver();
    mQuickEventLink->setVisible(tutoOver);
    mQuickEventLink->setOpacity(255);
    setTouchEnabled(true);
    setupControllerForLayer();
    StoryCoordinator* story = StoryCoordinator::current();
    // The shop's conversation waits until the one after the first race has been held, and is not
    // started again once it is recorded as done.
    if (story && !story->hasDoneConvo(kShopConvo) && story->hasDoneConvo(kAfterFirstRaceConvo))
        launchConvo(kShopConvo);
}

// The layer itself stays visible so that the parts can be seen sliding out; closeAndGoToParent()
// hides it when they have gone.
void ShopLayer::hideMenu() {
    for (VLNode* node :
         {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
          mGoldCostContainer.get(), mLockInfoContainer.get(), static_cast<VLNode*>(mLabelTools.get())})
        shop_look::show(node, false);
    placeButtons(false, kSlow);
    WeakRef<ScrollingMenu> carousel(mBoatsMenu.get());
    mBoatsMenu->stopAllActions();
    mBoatsMenu->runAction(VLSequence::actionOne(VLFadeTo::actionWithDuration(kSlow, 0),
                                                VLCallBlock::actionWithBlock([carousel] {
                                                    if (ScrollingMenu* menu = carousel.get())
                                                        menu->setVisible(false);
                                                })));
    // closeAndGoToParent() tests this flag, so a second Back during the slide is ignored.
    mShopMenu->setEnabled(false);
    if (!CloudUserDefaults::synchronize())
        Log::error("shop: the shown boat could not be written to disk");
}

void ShopLayer::hideMenuInstantly() {
    // The race link leaves the shop for the events over it: More (gold) and the race link go with the
    // other buttons and the layer hides, or they would stand over the events screen, pressable.
    for (VLNode* node : {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
                         mGoldCostContainer.get(), mLockInfoContainer.get()})
        shop_look::show(node, false);
    // Placing the parts with zero seconds also stops slides still under way, so none of them moves
    // afterwards.
    placeButtons(false, 0);
    mBoatsMenu->stopAllActions();
    // Set to 0 at once, so the next showMenu() fades the carousel in from the start.
    mBoatsMenu->setOpacity(0);
    mShopMenu->setEnabled(false);
    setVisible(false);
    if (!CloudUserDefaults::synchronize())
        Log::error("shop: the shown boat could not be written to disk");
}

void ShopLayer::invisible() {
    setVisible(false);
}

void ShopLayer::closeAndGoToParent() {
    if (!mShopMenu->enabled())
        return;
    setTouchEnabled(false);
    hideMenu();
    WeakRef<MainMenuLayer> parent = mParentLayer;
    WeakRef<ShopLayer> weak(this);
    // The wait equals the longest slide, kSlow, so the layer disappears only after its parts have
    // left. The campaign menu is tried after that; layer and parent are checked separately, since
    // either may be gone by then.
    runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(kSlow),
                                    VLCallBlock::actionWithBlock([parent, weak] {
                                        if (ShopLayer* self = weak.get())
                                            self->invisible();
                                        if (MainMenuLayer* menu = parent.get())
                                            menu->tryToStartCampaignMenu();
                                    })));
}

void ShopLayer::onExit() {
    // Removed from the controller before the reference is dropped, since the removal needs the
    // profile it points to.
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayerColor::onExit();
}

// ---- Touches

void ShopLayer::registerWithTouchDispatcher() {
    // The registration follows the current state: with a confirmation up the layer joins at the
    // modal priority and swallows the touches it claims; otherwise it joins at 0 and lets them
    // pass on.
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(
        this, mConfirmationWindow ? kModalTouchPriority : 0, static_cast<bool>(mConfirmationWindow));
}

// A new priority needs the delegate removed and added again. With touches off or the layer not
// running there is no registration to change; registerWithTouchDispatcher() later picks the modal
// one by itself, from mConfirmationWindow.
void ShopLayer::changeEventDelegatesForModalWindow() {
    if (!isTouchEnabled() || !isRunning())
        return;
    VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, kModalTouchPriority, true);
}

// closeConfirmation() clears mConfirmationWindow before calling this, so a registration that is
// put off until later also comes out as the ordinary one.
void ShopLayer::reinitEventDelegates() {
    if (!isTouchEnabled() || !isRunning())
        return;
    VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, 0, false);
}

// While a confirmation is up the touch is claimed, and the swallowing registration keeps it from
// what lies behind. Otherwise false is returned even when a slot was given up, so the layer only
// watches the touch and others can still use it.
bool ShopLayer::vlTouchBegan(VLTouch* /*touch*/, VLEvent* /*event*/) {
    if (mConfirmationWindow)
        return true;
    // A touch beside the slots and buttons gives the part's window back to the boat's stats.
    if (WKLSlot* slot = mCurrentSlotSelected.get()) {
        slot->deactivate();
        mCurrentSlotSelected = nullptr;
        rozaSelected(mCurrentRozaSelected.get(), false);
    }
    return false;
}
