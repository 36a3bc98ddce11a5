#include "menus/front/ShopLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaInfos.h"
#include "career/RozaStats.h"
#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLEasePolynomial.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/IapScreenLayer.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/Defaults.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "race/actors/Roza.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "story/StoryCoordinator.h"
#include "ui/Navig2DMenuContainer.h"
#include "ui/WKLGrid.h"
#include "ui/WKLSlot.h"
#include "ui/WKLSlotMenu.h"
#include "ui/WKLWindow.h"
#include "ui/menus/ScrollingMenu.h"

#include <mutex>

using platform::Localization;
using platform::Log;

namespace {

constexpr vlColor3B kShopBlue{45, 110, 235};
constexpr vlColor3B kShopGrey{166, 166, 166};
constexpr vlColor3B kShopYellow{255, 255, 0};
constexpr vlColor3B kShopGreen{0, 255, 0};
constexpr vlColor3B kShopRed{255, 0, 0};
constexpr vlColor3B kShopWhite{255, 255, 255};
constexpr vlColor3B kConfirmCenter{0, 0, 255};
constexpr const char* kOutlineFont = "zozazFontLargeOutline2.fnt";
constexpr const char* kShopLargeFont = "zozazFontLarge2.fnt";
constexpr int kBoatSpriteTag = 333;
constexpr float kFast = 0.2f;
constexpr float kSlow = 0.4f;
constexpr float kHiddenDrop = 105;

constexpr vlColor4F kBarBorder{0, 0, 0, 1};
constexpr vlColor4F kRedBar{1, 0.2f, 0.2f, 1};
constexpr vlColor4F kYellowBar{1, 1, 0.2f, 1};
constexpr vlColor4F kGreenBar{0.2f, 1, 0.2f, 1};
constexpr vlColor4F kBlueBar{0.2f, 0.5f, 1, 1};

constexpr std::array<const char*, 5> kStatNames{"Top Speed", "Acceleration", "Downforce", "Braking", "Armor"};

float statOf(const RozaAttributes& a, int row) {
    switch (row) {
    case 0:
        return a.topSpeed;
    case 1:
        return a.acceleration;
    case 2:
        return a.downforce;
    case 3:
        return a.braking;
    default:
        return a.armor;
    }
}

// Engines, bodies, passive systems, the active system, guns and the brake, with their places in the slot
// grid (column, row from the top).
constexpr std::array<ShopLayer::SlotPlace, ShopLayer::kSlotCount> kSlotPlaces{{
    {1, 0, 0, 0},
    {1, 1, 1, 0},
    {2, 0, 2, 0},
    {2, 1, 3, 0},
    {2, 2, 4, 0},
    {2, 3, 2, 2},
    {5, 0, 0, 1},
    {5, 1, 0, 2},
    {4, 0, 1, 2},
    {3, 0, 3, 2},
    {3, 1, 4, 2},
    {0, 0, 4, 1},
}};
constexpr int kFirstWeaponSlot = 9;

PilotPlayer* player() {
    return GlobalDataManager::sharedInstance()->pilotPlayer();
}

void play(int soundId, float pitch = 1.0f) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(pitch, 0, soundId, false);
}

float k() {
    return MenuButtons::deviceFactor();
}

WKLWindow* window(CGSize size, std::uint8_t opacity, const std::string& text, int anchor, int style,
                  vlColor3B corner, vlColor3B centre) {
    auto* made = newAutoreleased<WKLWindow>();
    if (!made->initWithSize(size, opacity, Localization::localized(text), 100000, {0, 0}, false, anchor,
                            style, corner, centre))
        return nullptr;
    return made;
}

VLMenuItemSprite* button(WKLWindow* face, std::function<void()> action) {
    if (!face)
        return nullptr;
    return WKLWindow::buttonWithFace(face, WKLWindow::PressedLook::Greyed,
                                     [action = std::move(action)](VLMenuItem*) { action(); });
}

VLSprite* frame(const std::string& name) {
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(name);
    if (!sprite)
        Log::error("shop: the frame %s is missing", name.c_str());
    return sprite;
}

VLLabelBMFont* label(const std::string& text, const char* font, CGPoint at, float scale, CGPoint anchor,
                     VLNode* parent, int z = 0) {
    VLLabelBMFont* made = VLLabelBMFont::labelWithString(text, font);
    if (!made)
        return nullptr;
    made->setAnchorPoint(anchor);
    made->setPosition(at);
    made->setScale(scale);
    parent->addChild(made, z);
    return made;
}

void show(VLNode* node, bool visible) {
    if (node)
        node->setVisible(visible);
}

void moveTo(VLNode* node, CGPoint to, float seconds) {
    if (!node)
        return;
    node->stopAllActions();
    if (seconds <= 0)
        node->setPosition(to);
    else
        node->runAction(VLMoveTo::actionWithDuration(seconds, to));
}

// One rectangle from x0 to x1, y0 to y1, bordered in black.
void drawBar(VLDrawNode* bar, float x0, float x1, float y0, float y1, vlColor4F fill) {
    if (!bar)
        return;
    bar->clear();
    const std::array<CGPoint, 4> corners{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
    bar->drawPolyWithVerts(corners.data(), corners.size(), fill, 1, kBarBorder);
}

bool isSystem(const EquipmentItem& item) {
    return item.isPassiveSystem() || item.isActiveSystem();
}

} // namespace

// ---- Rules

ShopLayer::BoatButtons ShopLayer::buttonsFor(bool owned, bool current, bool locked, int gold, int price,
                                             bool licenseCompleted) {
    BoatButtons b;
    if (owned)
        b.select = !current;
    else if (locked)
        b.lockInfo = true;
    else if (gold >= price)
        b.buy = b.goldPrice = true;
    else
        b.goldPrice = b.moreGold = true;
    if (!licenseCompleted)
        b.buy = b.goldPrice = b.select = b.moreGold = false;
    return b;
}

ShopLayer::PartOffer ShopLayer::offerFor(bool owned, int upgradesLeft, int tools, int price) {
    PartOffer offer;
    if (upgradesLeft > 0 && owned) {
        offer.upgrade = tools >= price;
        offer.moreTools = !offer.upgrade;
    }
    return offer;
}

int ShopLayer::upgradePrice(const EquipmentItem& item) {
    return item.upgradeCost() + item.nbUpgrade();
}

ShopLayer::StatRow ShopLayer::statRowFor(float base, float total, float potential, float x, float width) {
    StatRow row;
    row.green = x + width * base / 100;
    row.blueLeft = row.green;
    row.blueRight = x + width * total / 100;
    row.yellow = x + width * potential / 100;
    return row;
}

const std::array<ShopLayer::SlotPlace, ShopLayer::kSlotCount>& ShopLayer::slotPlaces() {
    return kSlotPlaces;
}

std::string ShopLayer::lockText(const RozaStats& roza) {
    const UnlockingCriteria& criteria = roza.unlockCriteria();
    const int rozaClass = roza.rozaInfos().rozaClass;
    const int done = EventManager::completedWithAtLeast(criteria.trophyType,
                                                        LicenseBundle::licenseEquivalentTo(rozaClass));
    return LocalizedFormat::format(
        "Requires %d more %@", {criteria.nbOfTrophyToUnlock - done, LicenseBundle::nameForClass(rozaClass)});
}

// ---- Construction

ShopLayer::ShopLayer() = default;

ShopLayer::~ShopLayer() = default;

ShopLayer* ShopLayer::layerWithParent(MainMenuLayer* parent) {
    auto* layer = newAutoreleased<ShopLayer>();
    return layer->initWithParent(parent) ? layer : nullptr;
}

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

    const float f = k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    std::vector<VLMenuItem*> items = buildArrayForRoza();
    if (items.empty()) {
        Log::error("shop: no boat could be shown");
        return false;
    }
    auto* carousel = newAutoreleased<ScrollingMenu>();
    if (!carousel->initWithArray(items, {win.width * 0.5f, win.height - 85 * f}, 200 * f,
                                 win.width / win.height > 1.7f ? 5 : 4))
        return false;
    carousel->setSwipeOnlyOnMenu(true);
    carousel->properties().fAnimSpeed = 0.9f;
    carousel->setIsAutoSelectingAtOrigin(true);
    carousel->setHasScaleDown(true);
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
    setVisible(false);
    return true;
}

bool ShopLayer::createShopMenu() {
    const float f = k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    WeakRef<ShopLayer> weak(this);
    auto act = [weak](void (ShopLayer::*method)()) {
        return [weak, method] {
            if (ShopLayer* self = weak.get())
                (self->*method)();
        };
    };

    mManufacturerWindow = window({160 * f, 45 * f}, 240, "Boats List", 4, 0, kShopGrey, kShopBlue);
    mStatsWindow =
        window({232 * f, 150 * f}, 240, "Information", 1, WKLWindow::kStyleHeader, kShopYellow, kShopBlue);
    mSystemWindow = window({232 * f, 150 * f}, 240, "Roza Systems", 1,
                           WKLWindow::kStyleLive | WKLWindow::kStyleHeader, kShopYellow, kShopBlue);
    WKLWindow* backFace =
        window({100 * f, 42 * f}, 250, "Back", 4, WKLWindow::kStyleLive, kShopRed, kShopBlue);
    WKLWindow* buyFace = window({100 * f, 42 * f}, 250, "Buy", 4, 0, kShopGreen, kShopBlue);
    WKLWindow* buyMoreFace = window({115 * f, 42 * f}, 250, "More  ", 4, 0, kShopGreen, kShopBlue);
    WKLWindow* upgradeMoreFace = window({115 * f, 42 * f}, 250, "More  ", 4, 0, kShopGreen, kShopBlue);
    WKLWindow* upgradeFace =
        window({110 * f, 42 * f}, 250, "Upgrade", 4, WKLWindow::kStyleLive, kShopGreen, kShopBlue);
    WKLWindow* selectFace = window({90 * f, 42 * f}, 250, "Select", 4, 0, kShopYellow, kShopBlue);
    WKLWindow* linkFace = window({63 * f, 42 * f}, 250, "", 4,
                                 WKLWindow::kStyleLive | WKLWindow::kStyleFooter, kShopGreen, kShopGrey);
    if (!mManufacturerWindow || !mStatsWindow || !mSystemWindow || !backFace || !buyFace || !buyMoreFace ||
        !upgradeMoreFace || !upgradeFace || !selectFace || !linkFace)
        return false;
    mUpgradeFace = upgradeFace;
    // The currency icon at the right end of the two "More" buttons.
    for (auto [face, icon] : {std::pair{buyMoreFace, "coin1.png"}, std::pair{upgradeMoreFace, "tool.png"}})
        if (VLSprite* sprite = frame(icon)) {
            const CGSize size = face->contentSize();
            sprite->setPosition({size.width - 22 * f, size.height / 2});
            face->addChild(sprite, 1);
        }
    if (VLSprite* icon = frame("racesButtonIcon.png")) {
        const CGSize size = linkFace->contentSize();
        icon->setPosition({size.width / 2, size.height / 2});
        linkFace->addChild(icon, 1);
    }
    linkFace->setCascadeOpacityEnabled(true);

    mBackButItem = button(backFace, [weak] {
        play(kSoundConfirm, kBackPitch);
        if (ShopLayer* self = weak.get())
            self->closeAndGoToParent();
    });
    mBuyButItem = button(buyFace, act(&ShopLayer::askBuy));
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
    mManufacturerWindow->setPosition({win.width / 2, win.height + 102 * f});
    addChild(mManufacturerWindow.get());
    mStatsWindow->setAnchorPoint({1, 1});
    addChild(mStatsWindow.get(), -1);
    mSystemWindow->setAnchorPoint({0, 1});
    addChild(mSystemWindow.get(), -1);
    mBackButItem->setAnchorPoint({0, 0});
    for (VLMenuItemSprite* right : {mBuyButItem.get(), mBuyMoreButItem.get(), mUpgradeMoreButItem.get(),
                                    mUpgradeButItem.get(), mSelectButItem.get()})
        right->setAnchorPoint({1, 0});
    mUpgradeMoreButItem->setPosition({win.width - 5 * f, 5 * f});
    mUpgradeButItem->setPosition({win.width - 5 * f, 5 * f});
    for (VLMenuItemSprite* hidden :
         {mBuyMoreButItem.get(), mUpgradeMoreButItem.get(), mUpgradeButItem.get(), mSelectButItem.get()})
        hidden->setVisible(false);
    mQuickEventLink->setAnchorPoint({0, 1});

    const CGSize statsSize = mStatsWindow->contentSize();
    mStatsContainer = VLNode::node();
    mStatsWindow->addChild(mStatsContainer.get(), 1);
    mInfoLabel =
        VLLabelBMFont::labelWithString("", kOutlineFont, statsSize.width - 10 * f, kVLTextAlignmentCenter);
    if (mInfoLabel) {
        mInfoLabel->setScale(0.9f);
        mInfoLabel->setAnchorPoint({0.5f, 1});
        mInfoLabel->setPosition({statsSize.width / 2, statsSize.height - 30 * f});
        mInfoLabel->setVisible(false);
        mStatsWindow->addChild(mInfoLabel.get(), 2);
    }
    mLockInfoContainer = VLNode::node();
    mLockInfoContainer->setVisible(false);
    mStatsWindow->addChild(mLockInfoContainer.get(), 2);
    mLockInfoLabel = label(LocalizedFormat::format("Requires %d more %@", {0, std::string("Class C")}),
                           kOutlineFont, {statsSize.width / 2, statsSize.height / 2 - 20 * f}, 0.9f,
                           {0.5f, 0.5f}, mLockInfoContainer.get());
    mLockInfoSprite = frame(Event::getTrophyImageFor(1).value_or("large_bronze_trophy.png"));
    if (mLockInfoSprite) {
        mLockInfoSprite->setPosition({statsSize.width / 2, statsSize.height / 2 + 20 * f});
        mLockInfoContainer->addChild(mLockInfoSprite.get());
    }

    mShopMenu = VLMenu::menuWithItems({mBackButItem.get(), mBuyButItem.get(), mBuyMoreButItem.get(),
                                       mUpgradeMoreButItem.get(), mUpgradeButItem.get(), mSelectButItem.get(),
                                       mQuickEventLink.get()});
    mShopMenu->setPosition({0, 0});
    addChild(mShopMenu.get());
    placeButtons(false, 0);
    return true;
}

void ShopLayer::placeButtons(bool shown, float seconds) {
    const float f = k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const bool tablet = f > 1;
    const float windowsY = win.height - (tablet ? 304 : 120);
    const float titleHalf = mManufacturerWindow->contentSize().width / 2;
    const float linkX = win.width / 2 + titleHalf + 5 * f;
    const float low = shown ? 5 * f : -kHiddenDrop * f;
    const float top = shown ? win.height - 2 * f : win.height + 102 * f;
    moveTo(mManufacturerWindow.get(), {win.width / 2, top}, seconds > 0 ? kFast : 0);
    moveTo(mStatsWindow.get(), {shown ? win.width - 4 * f : win.width + 304 * f, windowsY},
           seconds > 0 ? kSlow : 0);
    moveTo(mSystemWindow.get(), {shown ? 4 * f : -304 * f, windowsY}, seconds > 0 ? kSlow : 0);
    moveTo(mBackButItem.get(), {5 * f, low}, seconds > 0 ? kSlow : 0);
    for (VLMenuItemSprite* right : {mBuyButItem.get(), mBuyMoreButItem.get(), mSelectButItem.get()})
        moveTo(right, {win.width - 5 * f, low}, seconds > 0 ? kFast : 0);
    moveTo(mQuickEventLink.get(), {linkX, top}, seconds > 0 ? kFast : 0);
}

void ShopLayer::createGoldCostContainer() {
    const float f = k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    mCoin = frame("coin1.png");
    if (mCoin) {
        mCoin->setPosition({20 * f, win.height - 20 * f});
        addChild(mCoin.get(), 2);
    }
    mLabelCoins = label(LocalizedFormat::format("%d", {player()->currentGold()}), kOutlineFont,
                        {40 * f, win.height - 18 * f}, 1, {0, 0.5f}, this, 2);
    // The price of the shown boat, left of the buttons at the bottom right.
    mGoldCostContainer = VLNode::node();
    mGoldCostContainer->setPosition({win.width - 160 * f, 26 * f});
    addChild(mGoldCostContainer.get(), 2);
    if (VLSprite* coin = frame("coin1.png"))
        mGoldCostContainer->addChild(coin);
    mLabelGoldCost = label("0", kOutlineFont, {14 * f, 0}, 1, {0, 0.5f}, mGoldCostContainer.get());
}

void ShopLayer::createToolCostContainer() {
    const float f = k();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    mLabelTools = label(LocalizedFormat::format("%d", {player()->currentTool()}), kOutlineFont,
                        {win.width - 5 * f, win.height - 18 * f}, 1, {1, 0.5f}, this, 2);
    mToolSpi = frame("tool.png");
    if (mToolSpi)
        addChild(mToolSpi.get(), 2);
    refreshToolLbl();
    mToolCostContainer = VLNode::node();
    mToolCostContainer->setPosition({win.width - 170 * f, 26 * f});
    mToolCostContainer->setVisible(false);
    addChild(mToolCostContainer.get(), 2);
    if (VLSprite* tool = frame("tool.png"))
        mToolCostContainer->addChild(tool);
    mLabelToolCost = label("0", kOutlineFont, {14 * f, 0}, 1, {0, 0.5f}, mToolCostContainer.get());
}

void ShopLayer::refreshToolLbl() {
    if (!mLabelTools)
        return;
    mLabelTools->setString(LocalizedFormat::format("%d", {player()->currentTool()}));
    if (mToolSpi) {
        const CGPoint at = mLabelTools->position();
        mToolSpi->setPosition({at.x - mLabelTools->contentSize().width - 20 * k(), at.y});
    }
}

void ShopLayer::refreshGoldLbl() {
    if (mLabelCoins)
        mLabelCoins->setString(LocalizedFormat::format("%d", {player()->currentGold()}));
}

// ---- The carousel

std::vector<VLMenuItem*> ShopLayer::buildArrayForRoza() {
    const float f = k();
    std::vector<VLMenuItem*> items;
    mItems.clear();
    WeakRef<ShopLayer> weak(this);
    for (const int type : RozaStats::RozaOrderForMenu()) {
        RefPtr<RozaStats> roza(player()->rozaWithType(type));
        if (!roza)
            roza = RozaStats::createRozaStatsFromType(type);
        if (!roza) {
            Log::error("shop: boat type %d has no definition; left out", type);
            continue;
        }
        roza->unlockIfNeeded();
        const std::string& name = roza->rozaInfos().rozaName;
        WKLWindow* normal = window({160 * f, 70 * f}, 240, name, 1,
                                   WKLWindow::kStyleLive | WKLWindow::kStyleHeader, {200, 200, 0}, kShopBlue);
        WKLWindow* selected = window({160 * f, 70 * f}, 240, name, 1,
                                     WKLWindow::kStyleLive | WKLWindow::kStyleHeader, kShopYellow, kShopBlue);
        if (!normal || !selected)
            continue;
        selected->recolorSide(kShopWhite);
        VLMenuItemRoza* item =
            VLMenuItemRoza::itemWithRoza(roza.get(), normal, selected, [weak](VLMenuItem* it) {
                if (ShopLayer* self = weak.get()) {
                    self->rozaSelected(static_cast<VLMenuItemRoza*>(it), !self->mDisableSfx);
                    self->mCurrentSlotSelectedIdx = 0;
                }
            });
        if (!item)
            continue;
        VLSprite* boat = frame(RozaStats::spriteNameForRozaType(type));
        if (boat) {
            boat->setPosition({64 * f, 25 * f});
            boat->setScale(0.9f);
            item->addChild(boat, 1, kBoatSpriteTag);
        }
        VLSprite* card = frame(Roza::smallCardImgForClass(roza->rozaInfos().rozaClass));
        if (card) {
            card->setPosition({130 * f, 23 * f});
            item->addChild(card, 1);
        }
        if (roza->isLocked() && boat) {
            if (VLSprite* lock = frame("lock.png")) {
                lock->setPosition({-10 * f, boat->contentSize().height / 2});
                boat->addChild(lock);
            }
            boat->setColor({128, 128, 128});
        }
        if (!roza->isLicenseCompleted()) {
            if (boat)
                boat->setColor({0, 0, 0});
            if (card)
                card->runAction(
                    VLRepeatForever::actionWithAction(static_cast<VLActionInterval*>(VLSequence::actionOne(
                        VLEasePolynomial::actionWithAction(VLTintTo::actionWithDuration(0.5f, 200, 0, 0)),
                        VLEasePolynomial::actionWithAction(
                            VLTintTo::actionWithDuration(0.5f, 255, 255, 255))))));
        }
        mItems.emplace_back(item);
        items.push_back(item);
        applyColorFor(item);
    }
    return items;
}

void ShopLayer::applyColorFor(VLMenuItemRoza* item) {
    if (!item || !player()->hasRoza(item->rozaStats()))
        return;
    if (auto* normal = dynamic_cast<WKLWindow*>(item->normalImage())) {
        normal->recolorSide(kShopBlue);
        normal->recolorCenter({25, 205, 90});
        normal->recolorCorners({0, 150, 0});
    }
    if (auto* selected = dynamic_cast<WKLWindow*>(item->selectedImage())) {
        selected->recolorSide(kShopWhite);
        selected->recolorCenter({45, 235, 110});
        selected->recolorCorners({10, 245, 40});
    }
}

void ShopLayer::rozaSelected(VLMenuItemRoza* item, bool playSound) {
    if (!item || !item->rozaStats())
        return;
    if (playSound)
        play(kSoundCardSelected);
    for (VLNode* node :
         {static_cast<VLNode*>(mBuyMoreButItem.get()), static_cast<VLNode*>(mUpgradeMoreButItem.get()),
          static_cast<VLNode*>(mUpgradeButItem.get()), mToolCostContainer.get(), mPartsContainer.get(),
          mLockInfoContainer.get()})
        show(node, false);
    show(mStatsContainer.get(), true);
    show(mInfoLabel.get(), false);
    mCurrentRozaSelected = item;
    savePos();
    RozaStats& roza = *item->rozaStats();
    changeStatsBars(roza);
    updateSystemWindow(roza);
    const RozaInfos& infos = roza.rozaInfos();
    if (mLabelGoldCost)
        mLabelGoldCost->setString(LocalizedFormat::format("%d", {infos.goldValue}));
    PilotPlayer* pilot = player();
    const bool owned = pilot->hasRoza(&roza);
    const BoatButtons b =
        buttonsFor(owned, owned && pilot->currentRozaTypeFor(infos.rozaClass) == infos.rozaType,
                   roza.isLocked(), pilot->currentGold(), infos.goldValue, roza.isLicenseCompleted());
    show(mBuyButItem.get(), b.buy);
    show(mGoldCostContainer.get(), b.goldPrice);
    show(mSelectButItem.get(), b.select);
    show(mBuyMoreButItem.get(), b.moreGold);
    show(mLockInfoContainer.get(), b.lockInfo);
    if (b.lockInfo) {
        if (mLockInfoLabel)
            mLockInfoLabel->setString(lockText(roza));
        const std::optional<std::string> trophy = Event::getTrophyImageFor(roza.unlockCriteria().trophyType);
        VLSpriteFrame* image =
            trophy ? VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(*trophy) : nullptr;
        if (mLockInfoSprite && image)
            mLockInfoSprite->setDisplayFrame(image);
        // The requirement takes the stat bars' place.
        show(mStatsContainer.get(), false);
    }
}

void ShopLayer::askBuy() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || mConfirmationWindow || !mBuyButItem->visible())
        return;
    const RozaInfos& infos = item->rozaStats()->rozaInfos();
    // Offered only when the gold suffices.
    if (player()->currentGold() < infos.goldValue)
        return;
    play(kSoundConfirm);
    auto* confirm = newAutoreleased<WKLWindow>();
    if (!confirm->initConfirmWindowWithTxt(
            LocalizedFormat::format("Purchase %@ for\n %d coins?", {infos.rozaName, infos.goldValue}), 4,
            WKLWindow::kStyleYesNo, kShopYellow, kConfirmCenter, this, &ShopLayer::afterBuyConfirmation))
        return;
    openConfirmation(confirm);
}

void ShopLayer::afterBuyConfirmation(VLNode* /*window*/, int button) {
    if (button == WKLWindow::kYesData) {
        play(kSoundStore);
        buyRoza();
        rozaSelected(mCurrentRozaSelected.get(), false);
        if (VLMenuItemRoza* item = mCurrentRozaSelected.get())
            mOverrideQuickLinkCategory =
                LicenseBundle::licenseEquivalentTo(item->rozaStats()->rozaInfos().rozaClass);
    } else {
        play(kSoundConfirm);
    }
    closeConfirmation();
}

bool ShopLayer::buyRoza() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || !item->rozaStats())
        return false;
    RozaStats* roza = item->rozaStats();
    const RozaInfos& infos = roza->rozaInfos();
    PilotPlayer* pilot = player();
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Nothing is charged for a boat already owned, nor beyond the balance.
    if (pilot->hasRoza(roza) || pilot->currentGold() < infos.goldValue) {
        Log::info("shop: boat %d not bought (owned or too dear)", infos.rozaType);
        return false;
    }
    if (!pilot->addRoza(roza))
        return false;
    if (!pilot->spendGold(infos.goldValue))
        Log::error("shop: the gold of boat %d could not be spent", infos.rozaType);
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->setConvoDone(kInCampaignConvo);
    pilot->setCurrentRoza(infos.rozaType);
    pilot->save();
    if (!GlobalDataManager::sharedInstance()->saveStoryData())
        Log::error("shop: the story flags could not be saved");
    keepPurchase("boat");
    refreshGoldLbl();
    show(mBuyButItem.get(), false);
    show(mBuyMoreButItem.get(), false);
    show(mGoldCostContainer.get(), false);
    applyColorFor(item);
    return true;
}

void ShopLayer::keepPurchase(const char* what) {
    // What was paid for is on disk at once, as a store credit is: a game killed in the shop neither loses
    // the purchase nor gives the gold or tools back.
    if (!CloudUserDefaults::synchronize())
        Log::error("shop: the %s just bought could not be written to disk", what);
}

void ShopLayer::selectRoza() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || !mSelectButItem->visible())
        return;
    play(kSoundConfirm);
    const RozaInfos& infos = item->rozaStats()->rozaInfos();
    player()->setCurrentRoza(infos.rozaType);
    mSelectButItem->setVisible(false);
    mOverrideQuickLinkCategory = LicenseBundle::licenseEquivalentTo(infos.rozaClass);
}

void ShopLayer::savePos() const {
    if (VLMenuItemRoza* item = mCurrentRozaSelected.get())
        platform::Defaults::standard().set(GlobalSettings::keyForCurrentProfile(kPositionKey),
                                           platform::PropertyValue(item->rozaStats()->rozaInfos().rozaType));
}

void ShopLayer::loadPos() {
    const platform::PropertyValue stored =
        platform::Defaults::standard().object(GlobalSettings::keyForCurrentProfile(kPositionKey));
    mLastSavedRozaTypePos =
        stored.type() == platform::PropertyValue::Type::Integer ? static_cast<int>(stored.toInteger()) : 0;
    VLMenuItemRoza* found = nullptr;
    for (const RefPtr<VLMenuItemRoza>& item : mItems)
        if (item->rozaStats()->rozaInfos().rozaType == mLastSavedRozaTypePos) {
            found = item.get();
            break;
        }
    // A stored type no boat has (or a value of another kind) falls back on the first boat.
    if (!found && !mItems.empty())
        found = mItems.front().get();
    if (!found)
        return;
    mCurrentRozaSelected = found;
    mDisableSfx = true;
    mBoatsMenu->moveToItemInstantly(found);
    if (mBoatsMenu->currentMenuItemSelected() != found)
        rozaSelected(found, false);
    mDisableSfx = false;
}

void ShopLayer::goToEvents() {
    if (!mQuickEventLink->visible())
        return;
    setTouchEnabled(false);
    mCurrentSlotSelected = nullptr;
    play(kSoundStore);
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    profile->setMenuSettings(5, 2);
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    EventBundle* bundle = nullptr;
    if (mOverrideQuickLinkCategory != -1)
        bundle = data->getEventForCategory(mOverrideQuickLinkCategory);
    else if (Event* last = profile->currentGameSettings().event.get())
        bundle = last->eventBundle();
    if (!bundle)
        bundle = data->getEventForCategory(0);
    mOverrideQuickLinkCategory = -1;
    Event* first = bundle && !bundle->events().empty() ? bundle->events().front().get() : nullptr;
    if (!first)
        Log::error("shop: the race link has no event bundle to open");
    profile->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "", first, true);
    hideMenuInstantly();
    if (MainMenuLayer* parent = mParentLayer.get())
        parent->showMenu();
}

// ---- Slots and parts

void ShopLayer::setupSlotsPos() {
    const float f = k();
    CGSize s{26 * f, 26 * f};
    if (VLSpriteFrame* empty =
            VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("empty_slot.png"))
        s = empty->rect().size;
    const float height = mSystemWindow->contentSize().height;
    const float x0 = 18 * f + s.width / 2;
    const float y0 = height + s.height / 2 - 63 * f;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotPlace& place = kSlotPlaces[static_cast<std::size_t>(i)];
        mSlotPos[static_cast<std::size_t>(i)] = {x0 + 42 * f * static_cast<float>(place.column),
                                                 y0 - 38 * f * static_cast<float>(place.row)};
    }
}

void ShopLayer::updateSystemWindow(RozaStats& roza) {
    const float f = k();
    if (mSystemWindowRoza) {
        mSystemWindowRoza->removeFromParentAndCleanup(true);
        mSystemWindowRoza = nullptr;
    }
    const CGSize size = mSystemWindow->contentSize();
    mSystemWindowRoza = frame(RozaStats::spriteNameForRozaType(roza.rozaInfos().rozaType));
    if (mSystemWindowRoza) {
        mSystemWindowRoza->setPosition({size.width / 2, size.height / 2 - 11 * f});
        mSystemWindow->addChild(mSystemWindowRoza.get(), 1);
    }
    refreshEquipmentSlots(roza);
    if (!roza.isLicenseCompleted()) {
        hideStatsBars();
        if (mInfoLabel) {
            mInfoLabel->setString(Localization::localized("You need to pass your license first!"));
            mInfoLabel->setColor({200, 10, 10});
            mInfoLabel->setVisible(true);
        }
        if (mSystemWindowRoza)
            mSystemWindowRoza->setColor({0, 0, 0});
    }
}

void ShopLayer::refreshEquipmentSlots(RozaStats& roza) {
    const float f = k();
    if (mMenuSlot) {
        mMenuSlot->removeFromParentAndCleanup(true);
        mMenuSlot = nullptr;
    }
    mLinkedWeaponBox = nullptr;
    mCurrentSlotSelected = nullptr;
    const bool owned = player()->hasRoza(&roza);
    auto* menu = newAutoreleased<WKLSlotMenu>();
    if (!menu->init())
        return;
    WeakRef<ShopLayer> weak(this);
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotPlace& place = kSlotPlaces[static_cast<std::size_t>(i)];
        EquipmentSlots* slots = roza.getEquipmentSlots(place.category);
        EquipmentItem* item = slots ? slots->getEquipmentAt(place.index) : nullptr;
        auto* slot = newAutoreleased<WKLSlot>();
        if (!slot->initWithEquipmentItem(item, {26 * f, 26 * f}, {2 * f, 2 * f}, {1, 1, 1, 1}, {0, 0, 0, 1},
                                         owned, [weak](VLMenuItem* sender) {
                                             if (ShopLayer* self = weak.get())
                                                 self->handleSlotTouch(static_cast<WKLSlot*>(sender));
                                         })) {
            mSlots[static_cast<std::size_t>(i)] = nullptr;
            continue;
        }
        slot->setSlotEquipmentCategory(place.category);
        if (!item)
            slot->emptyTheSlot();
        slot->setPosition(mSlotPos[static_cast<std::size_t>(i)]);
        slot->setIsEnabled(slots && place.index < slots->nbOfSlot());
        menu->addChild(slot);
        mSlots[static_cast<std::size_t>(i)] = slot;
    }
    if (roza.rozaInfos().weaponAreLinked) {
        WKLSlot* first = mSlots[kFirstWeaponSlot].get();
        WKLSlot* second = mSlots[kFirstWeaponSlot + 1].get();
        VLDrawNode* box = first && second ? VLDrawNode::node() : nullptr;
        if (box) {
            const CGSize size = first->contentSize();
            const float width = second->position().x - first->position().x + size.width + 4 * f;
            const float height = size.height + 4 * f;
            const std::array<CGPoint, 4> corners{{{0, 0}, {0, height}, {width, height}, {width, 0}}};
            box->drawPolyWithVerts(corners.data(), corners.size(), {0, 0, 0, 0}, 1, {0.6f, 0.4f, 0.1f, 1});
            box->setPosition({-2 * f, -2 * f});
            first->addChild(box, -1);
            mLinkedWeaponBox = box;
        }
    }
    menu->setPosition({0, 0});
    mSystemWindow->addChild(menu, 2);
    mMenuSlot = menu;
}

WKLSlot* ShopLayer::slot(int index) const {
    if (index < 0 || index >= kSlotCount)
        return nullptr;
    return mSlots[static_cast<std::size_t>(index)].get();
}

void ShopLayer::handleSlotTouch(WKLSlot* slot) {
    play(kSoundConfirm);
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!slot || !item)
        return;
    if (!slot->isActivated()) {
        mCurrentSlotSelected = nullptr;
        rozaSelected(item, false);
        return;
    }
    mCurrentSlotSelected = slot;
    if (item->rozaStats()->isLicenseCompleted() && slot->equipment())
        updatePartsWindow(slot->equipment());
}

bool ShopLayer::createPartsWindow() {
    const float f = k();
    const CGSize size = mStatsWindow->contentSize();
    mPartsContainer = VLNode::node();
    mPartsContainer->setVisible(false);
    mStatsWindow->addChild(mPartsContainer.get(), 2);
    mPartNameLbl =
        label("", kOutlineFont, {size.width / 2, size.height - 26 * f}, 1, {0.5f, 1}, mPartsContainer.get());
    mPartStatsLbl =
        VLLabelBMFont::labelWithString("", kOutlineFont, (size.width - 20 * f) / 0.7f, kVLTextAlignmentLeft);
    if (mPartStatsLbl) {
        mPartStatsLbl->setScale(0.7f);
        mPartStatsLbl->setAnchorPoint({0, 1});
        mPartStatsLbl->setPosition({10 * f, size.height - 50 * f});
        mPartsContainer->addChild(mPartStatsLbl.get());
    }
    mPartUpgradeLbl = VLLabelBMFont::labelWithString("", kOutlineFont, 9999, kVLTextAlignmentRight);
    if (mPartUpgradeLbl) {
        mPartUpgradeLbl->setScale(0.7f);
        mPartUpgradeLbl->setAnchorPoint({1, 1});
        mPartUpgradeLbl->setColor(kShopGreen);
        mPartsContainer->addChild(mPartUpgradeLbl.get());
    }
    mPartUpgradeLeftLbl =
        label("", kOutlineFont, {size.width / 2, 10 * f}, 0.7f, {0.5f, 0}, mPartsContainer.get());
    if (mPartNameLbl)
        mPartNameLbl->setColor(kShopYellow);
    return mPartNameLbl && mPartStatsLbl && mPartUpgradeLbl && mPartUpgradeLeftLbl;
}

void ShopLayer::updatePartsWindow(EquipmentItem* item) {
    VLMenuItemRoza* shown = mCurrentRozaSelected.get();
    if (!item || !shown)
        return;
    const float f = k();
    RozaStats* roza = shown->rozaStats();
    const int price = upgradePrice(*item);
    mLabelToolCost->setString(LocalizedFormat::format("%d", {price}));
    mToolCostContainer->setVisible(!roza->isLocked());
    for (VLNode* node : {mGoldCostContainer.get(), mStatsContainer.get(), mLockInfoContainer.get(),
                         static_cast<VLNode*>(mInfoLabel.get())})
        show(node, false);
    mPartsContainer->setVisible(true);
    for (VLMenuItemSprite* b : {mBuyButItem.get(), mBuyMoreButItem.get(), mSelectButItem.get(),
                                mUpgradeButItem.get(), mUpgradeMoreButItem.get()})
        b->setVisible(false);
    const PartOffer offer =
        offerFor(player()->hasRoza(roza), item->nbUpgradeLeft(), player()->currentTool(), price);
    if (offer.upgrade) {
        if (WKLWindow* face = mUpgradeFace.get())
            face->changeString(Localization::localized(isSystem(*item) ? "Install" : "Upgrade"));
        mUpgradeButItem->setVisible(true);
    }
    mUpgradeMoreButItem->setVisible(offer.moreTools);
    mPartNameLbl->setString(item->name());
    mPartStatsLbl->setString(item->formattedCurrentStatsString());
    mPartUpgradeLbl->setString(item->formattedUpgradeString());
    const CGSize size = mStatsWindow->contentSize();
    if (item->isWeapon()) {
        mPartUpgradeLbl->setAnchorPoint({0.5f, 1});
        mPartUpgradeLbl->setPosition({size.width / 2, 45 * f});
    } else {
        mPartUpgradeLbl->setAnchorPoint({1, 1});
        mPartUpgradeLbl->setPosition({size.width - 7 * f, size.height - 50 * f});
    }
    updateUpgradeTextFor(*item);
}

void ShopLayer::updateUpgradeTextFor(const EquipmentItem& item) {
    const int left = item.nbUpgradeLeft();
    const int max = item.nbUpgrade() + left;
    const bool system = isSystem(item);
    const bool locked = mCurrentRozaSelected && mCurrentRozaSelected->rozaStats()->isLocked();
    if (left < 1) {
        mPartUpgradeLeftLbl->setString(Localization::localized(system ? "INSTALLED" : "MAX LEVEL"));
        mPartUpgradeLeftLbl->setColor(system ? kShopGreen : kShopRed);
        mPartUpgradeLeftLbl->setVisible(true);
        mPartUpgradeLbl->setVisible(false);
        mToolCostContainer->setVisible(false);
    } else if (!system) {
        mPartUpgradeLeftLbl->setString(LocalizedFormat::format("Level %d/%d", {max - left, max}));
        mPartUpgradeLeftLbl->setColor(kShopGreen);
        mPartUpgradeLeftLbl->setVisible(true);
        mPartUpgradeLbl->setVisible(true);
        mToolCostContainer->setVisible(!locked);
    } else {
        mPartUpgradeLeftLbl->setVisible(false);
        mPartUpgradeLbl->setVisible(false);
    }
}

void ShopLayer::askUpgrade() {
    WKLSlot* slot = mCurrentSlotSelected.get();
    EquipmentItem* item = slot ? slot->equipment() : nullptr;
    if (!item || mConfirmationWindow || !mUpgradeButItem->visible())
        return;
    play(kSoundConfirm);
    const int price = upgradePrice(*item);
    const std::string verb = Localization::localized(isSystem(*item) ? "Install" : "Upgrade");
    const std::string plural = price < 2 ? std::string() : Localization::localized("s");
    auto* confirm = newAutoreleased<WKLWindow>();
    if (!confirm->initConfirmWindowWithTxt(
            LocalizedFormat::format("%@ for %d tool%@?", {verb, price, plural}), 4, WKLWindow::kStyleYesNo,
            kShopYellow, kConfirmCenter, this, &ShopLayer::afterUpgradeConfirmation))
        return;
    openConfirmation(confirm);
}

void ShopLayer::afterUpgradeConfirmation(VLNode* /*window*/, int button) {
    WKLSlot* slot = mCurrentSlotSelected.get();
    EquipmentItem* item = slot ? slot->equipment() : nullptr;
    VLMenuItemRoza* shown = mCurrentRozaSelected.get();
    bool done = false;
    if (button == WKLWindow::kYesData && item && shown) {
        PilotPlayer* pilot = player();
        std::lock_guard lock(GlobalDataManager::careerLock());
        const int price = upgradePrice(*item);
        const int before = item->nbUpgrade();
        // Charged only for an upgrade that took place on an owned boat, within the balance.
        if (pilot->hasRoza(shown->rozaStats()) && pilot->currentTool() >= price) {
            item->upgrade();
            if (item->nbUpgrade() > before) {
                if (!pilot->spendTool(price))
                    Log::error("shop: the tools of an upgrade could not be spent");
                pilot->save();
                keepPurchase("upgrade");
                done = true;
            }
        }
    }
    if (done) {
        play(kSoundStore);
        refreshToolLbl();
        slot->refreshColors(true);
        slot->refreshDraw();
        changeStatsBars(*shown->rozaStats());
        updatePartsWindow(item);
    } else {
        play(kSoundRefused);
    }
    closeConfirmation();
}

void ShopLayer::openConfirmation(WKLWindow* confirm) {
    const CGSize win = VLDirector::sharedDirector()->winSize();
    confirm->setPosition({win.width / 2, win.height / 2});
    addChild(confirm, 10);
    mConfirmationWindow = confirm;
    setOpacity(kModalOpacity);
    changeEventDelegatesForModalWindow();
}

void ShopLayer::closeConfirmation() {
    mConfirmationWindow = nullptr;
    setOpacity(0);
    reinitEventDelegates();
}

// ---- Stat bars

void ShopLayer::createStatsBars(CGPoint position, CGSize size) {
    const float f = k();
    mStatsBarPos = position;
    mStatsBarSize = size;
    float y = position.y;
    for (int r = 4; r >= 0; --r) {
        const auto row = static_cast<std::size_t>(r);
        VLDrawNode* red = VLDrawNode::node();
        if (red) {
            drawBar(red, position.x, position.x + size.width, y, y + size.height, kRedBar);
            mStatsContainer->addChild(red);
        }
        for (auto* bar : {&mYellowStatsBar[row], &mGreenStatsBar[row], &mBlueStatsBar[row]}) {
            *bar = VLDrawNode::node();
            if (*bar)
                mStatsContainer->addChild(bar->get());
        }
        // Name and value beside the bar, where they stay clear of the rows above and below.
        const float labelY = y + size.height / 2;
        label(Localization::localized(kStatNames[row]), kShopLargeFont, {8 * f, labelY}, 0.6f, {0, 0.5f},
              mStatsContainer.get());
        mStatsLabel[row] = label("100", kShopLargeFont, {position.x + size.width + 8 * f, labelY}, 0.7f,
                                 {0, 0.5f}, mStatsContainer.get());
        y += size.height + 12 * f;
    }
}

void ShopLayer::changeStatsBars(const RozaStats& roza) {
    const RozaAttributes total = roza.getTotalStats();
    const RozaAttributes base = roza.baseAttributes();
    const RozaAttributes potential = base + roza.getMaxUpgradeStats();
    for (int r = 0; r < 5; ++r) {
        const auto row = static_cast<std::size_t>(r);
        if (mStatsLabel[row])
            mStatsLabel[row]->setString(LocalizedFormat::format("%d", {static_cast<int>(statOf(total, r))}));
        const StatRow edges = statRowFor(statOf(base, r), statOf(total, r), statOf(potential, r),
                                         mStatsBarPos.x, mStatsBarSize.width);
        const float y0 = mStatsBarPos.y + static_cast<float>(4 - r) * (mStatsBarSize.height + 12 * k());
        const float y1 = y0 + mStatsBarSize.height;
        drawBar(mGreenStatsBar[row].get(), mStatsBarPos.x, edges.green, y0, y1, kGreenBar);
        drawBar(mBlueStatsBar[row].get(), edges.blueLeft, edges.blueRight, y0, y1, kBlueBar);
        drawBar(mYellowStatsBar[row].get(), mStatsBarPos.x, edges.yellow, y0, y1, kYellowBar);
    }
}

void ShopLayer::hideStatsBars() {
    show(mStatsContainer.get(), false);
}

VLLabelBMFont* ShopLayer::statLabel(int row) const {
    return row >= 0 && row < 5 ? mStatsLabel[static_cast<std::size_t>(row)].get() : nullptr;
}

// ---- Store and conversations

void ShopLayer::openStore(bool tools) {
    play(kSoundStore);
    WeakRef<ShopLayer> weak(this);
    // The store shows the balance itself, near the shop's own counter: one counter at a time.
    VLLabelBMFont* counter = tools ? mLabelTools.get() : mLabelCoins.get();
    IapScreenLayer* store = IapScreenLayer::layerFor(tools, [weak, tools](bool bought) {
        ShopLayer* self = weak.get();
        if (!self)
            return;
        if (VLLabelBMFont* shown = tools ? self->mLabelTools.get() : self->mLabelCoins.get())
            shown->setVisible(true);
        if (bought && !tools) {
            self->refreshGoldLbl();
            self->rozaSelected(self->mCurrentRozaSelected.get(), false);
        } else if (bought) {
            if (WKLSlot* slot = self->mCurrentSlotSelected.get())
                self->updatePartsWindow(slot->equipment());
            self->refreshToolLbl();
        }
        self->setupControllerForLayer();
    });
    if (!store) {
        Log::error("shop: the store screen could not be opened");
        return;
    }
    if (counter)
        counter->setVisible(false);
    addChild(store, 20);
}

bool ShopLayer::launchConvo(int id) {
    ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, this);
    if (!conversation) {
        Log::error("shop: conversation %d has no window", id);
        return false;
    }
    conversation->setPosition({0, 0});
    addChild(conversation, 30);
    conversation->startConvo();
    return true;
}

void ShopLayer::update(float /*dt*/) {
    if (!visible())
        return;
    if (AchievementHandler* handler = AchievementHandler::sharedInstance()) {
        handler->refreshAchievementData(nullptr);
        handler->updateDeferedAchievements();
    }
}

// ---- Showing and hiding

void ShopLayer::showMenu() {
    setVisible(true);
    mBoatsMenu->setVisible(true);
    mShopMenu->setVisible(true);
    mShopMenu->setEnabled(true);
    for (VLNode* node : {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
                         static_cast<VLNode*>(mLabelTools.get()), static_cast<VLNode*>(mToolSpi.get())})
        show(node, true);
    refreshGoldLbl();
    refreshToolLbl();
    placeButtons(true, kSlow);
    mBoatsMenu->stopAllActions();
    mBoatsMenu->runAction(VLFadeTo::actionWithDuration(0.5f, 255));
    if (WKLSlot* slot = mCurrentSlotSelected.get(); slot && slot->equipment())
        updatePartsWindow(slot->equipment());
    else
        rozaSelected(mCurrentRozaSelected.get(), false);
    const bool tutoOver = ProfileSettings::sharedInstance()->isTutoOver();
    mQuickEventLink->setVisible(tutoOver);
    mQuickEventLink->setOpacity(255);
    setTouchEnabled(true);
    setupControllerForLayer();
    StoryCoordinator* story = StoryCoordinator::current();
    if (story && !story->hasDoneConvo(kShopConvo) && story->hasDoneConvo(kAfterFirstRaceConvo))
        launchConvo(kShopConvo);
}

void ShopLayer::hideMenu() {
    for (VLNode* node : {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
                         mGoldCostContainer.get(), static_cast<VLNode*>(mLabelTools.get())})
        show(node, false);
    placeButtons(false, kSlow);
    WeakRef<ScrollingMenu> carousel(mBoatsMenu.get());
    mBoatsMenu->stopAllActions();
    mBoatsMenu->runAction(VLSequence::actionOne(VLFadeTo::actionWithDuration(kSlow, 0),
                                                VLCallBlock::actionWithBlock([carousel] {
                                                    if (ScrollingMenu* menu = carousel.get())
                                                        menu->setVisible(false);
                                                })));
    mShopMenu->setEnabled(false);
    if (!CloudUserDefaults::synchronize())
        Log::error("shop: the shown boat could not be written to disk");
}

void ShopLayer::hideMenuInstantly() {
    for (VLNode* node : {static_cast<VLNode*>(mLabelCoins.get()), static_cast<VLNode*>(mCoin.get()),
                         mGoldCostContainer.get()})
        show(node, false);
    placeButtons(false, 0);
    mBoatsMenu->stopAllActions();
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
    runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(kSlow),
                                    VLCallBlock::actionWithBlock([parent, weak] {
                                        if (ShopLayer* self = weak.get())
                                            self->invisible();
                                        if (MainMenuLayer* menu = parent.get())
                                            menu->tryToStartCampaignMenu();
                                    })));
}

void ShopLayer::onExit() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayerColor::onExit();
}

// ---- Touches

void ShopLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(
        this, mConfirmationWindow ? kModalTouchPriority : 0, static_cast<bool>(mConfirmationWindow));
}

void ShopLayer::changeEventDelegatesForModalWindow() {
    if (!isTouchEnabled() || !isRunning())
        return;
    VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, kModalTouchPriority, true);
}

void ShopLayer::reinitEventDelegates() {
    if (!isTouchEnabled() || !isRunning())
        return;
    VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, 0, false);
}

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

// ---- Controller

void ShopLayer::createNavig(std::span<VLNode* const> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    mNavigButton->initWithSize({1, static_cast<float>(items.size())}, true);
    mNavigButton->populateContainer(items);
}

void ShopLayer::setupControllerForLayer() {
    WeakRef<ShopLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    if (ShopLayer* self = weak.get())
                                                        self->controlEvent(pressed, code);
                                                });
}

int ShopLayer::idxOfSelectSlot(int index, bool forward) const {
    const auto holds = [this](int i) {
        const WKLSlot* s = slot(i);
        return s && s->isEnabled() && s->equipment();
    };
    if (forward) {
        for (int i = std::max(index, 0); i < kSlotCount; ++i)
            if (holds(i))
                return i;
    } else {
        for (int i = std::min(index, kSlotCount - 1); i >= 0; --i)
            if (holds(i))
                return i;
    }
    return -1;
}

bool ShopLayer::activateSlot(int index, bool forward) {
    const int found = idxOfSelectSlot(index, forward);
    WKLSlot* s = slot(found);
    if (!s)
        return false;
    mCurrentSlotSelectedIdx = found;
    s->selected();
    s->activate();
    return true;
}

void ShopLayer::moveLeftInSlidingMenu() {
    mBoatsMenu->moveToItemLeft(false);
}

void ShopLayer::moveRightInSlidingMenu() {
    mBoatsMenu->moveToItemRight(false);
}

void ShopLayer::controlEvent(bool pressed, int code) {
    if (!pressed || mConfirmationWindow || !visible())
        return;
    Navig2DMenuContainer* grid = mNavigButton.get();
    VLNode* focus = grid ? grid->ptrAtCurrentPos() : nullptr;
    const bool onCarousel = focus == mBidonScrollMenu.get();
    const bool onSlots = focus == mBidonGearArea.get();
    const auto focusStep = [this](VLNode* now) {
        if (now == mBidonGearArea.get()) {
            activateSlot(mCurrentSlotSelectedIdx, true);
            return;
        }
        if (now == mBidonScrollMenu.get() && mNavigButton && mBoatsMenu->currentMenuItemSelected())
            mNavigButton->colorCorners(mBoatsMenu->currentMenuItemSelected(), true);
        // Leaving the slot area puts its slot out and returns to the boat.
        if (WKLSlot* s = mCurrentSlotSelected.get()) {
            s->selected();
            s->activate();
        }
    };
    switch (code) {
    case ControlEvent::kUp:
    case ControlEvent::kDown:
        if (!grid)
            return;
        code == ControlEvent::kUp ? grid->moveUpAndColor() : grid->moveDownAndColor();
        focusStep(grid->ptrAtCurrentPos());
        break;
    case ControlEvent::kRight:
        if (onCarousel)
            moveRightInSlidingMenu();
        else if (onSlots &&
                 !activateSlot(mCurrentSlotSelectedIdx + 1 >= kSlotCount ? 0 : mCurrentSlotSelectedIdx + 1,
                               true))
            // Past the last slot with a part: round to the first.
            activateSlot(0, true);
        break;
    case ControlEvent::kLeft:
        if (onCarousel)
            moveLeftInSlidingMenu();
        else if (onSlots &&
                 !activateSlot(mCurrentSlotSelectedIdx - 1 < 0 ? kSlotCount - 1 : mCurrentSlotSelectedIdx - 1,
                               false))
            activateSlot(kSlotCount - 1, false);
        break;
    case ControlEvent::kA:
        if (onCarousel || onSlots) {
            for (VLMenuItemSprite* b : {mBuyButItem.get(), mUpgradeButItem.get(), mSelectButItem.get(),
                                        mBuyMoreButItem.get(), mUpgradeMoreButItem.get()})
                if (b->visible()) {
                    b->activate();
                    break;
                }
        } else if (auto* item = dynamic_cast<VLMenuItem*>(focus)) {
            item->activate();
        }
        break;
    case ControlEvent::kB:
        mBackButItem->activate();
        break;
    default:
        break;
    }
}
