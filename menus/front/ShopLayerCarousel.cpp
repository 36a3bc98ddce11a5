/*
 * Builds the boat carousel and runs what the player can do with a boat: look at it, buy it, make
 * it the current one, or leave for its races. buildArrayForRoza makes one card per boat type, and
 * a card's callback leads to rozaSelected, which records the shown boat and redraws the windows,
 * price and buttons around it. The other methods read that same mCurrentRozaSelected, so they act
 * on whichever boat was shown last. A purchase goes from askBuy through the confirmation window to
 * afterBuyConfirmation and buyRoza. Buying or selecting also sets mOverrideQuickLinkCategory,
 * which goToEvents uses once to pick the event bundle and then resets.
 */
#include "menus/front/ShopLayer.h"

#include "app/settings/GlobalSettings.h"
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
#include "career/UnlockingCriteria.h"
#include "engine/actions/VLEasePolynomial.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintTo.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/ShopLook.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "race/actors/Roza.h"
#include "story/StoryCoordinator.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <mutex>

using platform::Log;

namespace {

constexpr vlColor3B kShopWhite{255, 255, 255};
constexpr int kBoatSpriteTag = 333;

} // namespace

// ---- The carousel

ShopLayer::BoatButtons ShopLayer::buttonsFor(bool owned, bool current, bool locked, int gold, int price,
                                             bool licenseCompleted) {
    // Ownership is tested before the lock, and the lock before the gold, so a locked boat shows
    // its requirement however rich the player is. With a price of 500, a balance of 500 gives Buy
    // and the price, while 499 gives the price and More.
    BoatButtons b;
    if (owned)
        b.select = !current;
    else if (locked)
        b.lockInfo = true;
    else if (gold >= price)
        b.buy = b.goldPrice = true;
    else
        b.goldPrice = b.moreGold = true;
    // A class whose licence is missing loses its four trading controls, even for an owned boat.
    // lockInfo is left alone, so a boat that is also locked still tells its requirement.
    if (!licenseCompleted)
        b.buy = b.goldPrice = b.select = b.moreGold = false;
    return b;
}

// The count is what the criteria ask minus what is already completed in the licence category of
// the boat's class: 5 asked and 2 done gives "Requires 3 more". The difference is not clamped, so
// this suits a boat that is still locked, which is how rozaSelected calls it.
std::string ShopLayer::lockText(const RozaStats& roza) {
    const UnlockingCriteria& criteria = roza.unlockCriteria();
    const int rozaClass = roza.rozaInfos().rozaClass;
    const int done = EventManager::completedWithAtLeast(criteria.trophyType,
                                                        LicenseBundle::licenseEquivalentTo(rozaClass));
    return LocalizedFormat::format(
        "Requires %d more %@", {criteria.nbOfTrophyToUnlock - done, LicenseBundle::nameForClass(rozaClass)});
}

// Returns the raw pointers in menu order, while mItems holds the references that keep the items
// alive. Both lists skip the same failed boats, so they stay in step.
std::vector<VLMenuItem*> ShopLayer::buildArrayForRoza() {
    const float f = shop_look::k();
    std::vector<VLMenuItem*> items;
    mItems.clear();
    // The items are owned by the shop, so a strong reference in their callbacks would form a cycle
    // and neither would be freed.
    WeakRef<ShopLayer> weak(this);
    for (const int type : RozaStats::RozaOrderForMenu()) {
        // The pilot's own stats are used when there are any; otherwise a fresh set is created from
        // the type, so boats not yet bought can be shown too.
        RefPtr<RozaStats> roza(shop_look::player()->rozaWithType(type));
        if (!roza)
            roza = RozaStats::createRozaStatsFromType(type);
        if (!roza) {
            Log::error("shop: boat type %d has no definition; left out", type);
            continue;
        }
        // Must run before isLocked is read below, or a boat whose criteria have just been met
        // would still get the padlock and the grey tint.
        roza->unlockIfNeeded();
        const std::string& name = roza->rozaInfos().rozaName;
        WKLWindow* normal = shop_look::window({160 * f, 70 * f}, 240, name, 1,
                                              WKLWindow::kStyleLive | WKLWindow::kStyleHeader, {200, 200, 0},
                                              shop_look::kBlue);
        WKLWindow* selected = shop_look::window({160 * f, 70 * f}, 240, name, 1,
                                                WKLWindow::kStyleLive | WKLWindow::kStyleHeader,
                                                shop_look::kYellow, shop_look::kBlue);
        if (!normal || !selected)
            continue;
        selected->recolorSide(kShopWhite);
        VLMenuItemRoza* item =
            VLMenuItemRoza::itemWithRoza(roza.get(), normal, selected, [weak](VLMenuItem* it) {
                if (ShopLayer* self = weak.get()) {
                    // mDisableSfx is read when the callback runs, not when the item is built,
                    // which lets loadPos silence a selection it causes itself.
                    self->rozaSelected(static_cast<VLMenuItemRoza*>(it), !self->mDisableSfx);
                    // A new boat starts slot navigation again from the first slot. Direct calls to
                    // rozaSelected, such as the refresh after a purchase, keep the index.
                    self->mCurrentSlotSelectedIdx = 0;
                }
            });
        if (!item)
            continue;
        VLSprite* boat = shop_look::frame(RozaStats::spriteNameForRozaType(type));
        if (boat) {
            boat->setPosition({64 * f, 25 * f});
            boat->setScale(0.9f);
            item->addChild(boat, 1, kBoatSpriteTag);
        }
        VLSprite* card = shop_look::frame(Roza::smallCardImgForClass(roza->rozaInfos().rozaClass));
        if (card) {
            card->setPosition({130 * f, 23 * f});
            item->addChild(card, 1);
        }
        if (roza->isLocked() && boat) {
            if (VLSprite* lock = shop_look::frame("lock.png")) {
                lock->setPosition({-10 * f, boat->contentSize().height / 2});
                boat->addChild(lock);
            }
            boat->setColor({128, 128, 128});
        }
        // Comes after the lock tint on purpose: a boat that is both locked and without its licence
        // ends up black, not grey. Its class card pulses between red and white, half a second each
        // way, to point at the missing licence.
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

// Green marks an owned boat; for others the colours given at creation stay. It is called once per
// card when the carousel is built and again by buyRoza, since ownership changes while the card
// exists.
void ShopLayer::applyColorFor(VLMenuItemRoza* item) {
    if (!item || !shop_look::player()->hasRoza(item->rozaStats()))
        return;
    if (WKLWindow* normal = item->normalWindow()) {
        normal->recolorSide(shop_look::kBlue);
        normal->recolorCenter({25, 205, 90});
        normal->recolorCorners({0, 150, 0});
    }
    if (WKLWindow* selected = item->selectedWindow()) {
        selected->recolorSide(kShopWhite);
        selected->recolorCenter({45, 235, 110});
        selected->recolorCorners({10, 245, 40});
    }
}

// Also serves as a refresh: calling it again with the same item recomputes the buttons from the
// present gold and ownership, as afterBuyConfirmation does.
void ShopLayer::rozaSelected(VLMenuItemRoza* item, bool playSound) {
    if (!item || !item->rozaStats())
        return;
    if (playSound)
        shop_look::play(kSoundCardSelected);
    // Everything that belongs to a touched slot or to the previous boat is hidden first, so the
    // parts view gives way to the stat bars. What this boat needs is switched on again further
    // down.
    for (VLNode* node :
         {static_cast<VLNode*>(mBuyMoreButItem.get()), static_cast<VLNode*>(mUpgradeMoreButItem.get()),
          static_cast<VLNode*>(mUpgradeButItem.get()), mToolCostContainer.get(), mPartsContainer.get(),
          mLockInfoContainer.get()})
        shop_look::show(node, false);
    shop_look::show(mStatsContainer.get(), true);
    // The licence warning is the shown boat's: shown for one whose licence is missing, it would stay over
    // every boat after it.
    shop_look::show(mInfoLabel.get(), false);
    mCurrentRozaSelected = item;
    // Needs mCurrentRozaSelected to be set already, because savePos takes the boat type from it.
    savePos();
    RozaStats& roza = *item->rozaStats();
    changeStatsBars(roza);
    updateSystemWindow(roza);
    const RozaInfos& infos = roza.rozaInfos();
    shop_look::setPrice(mGoldCostContainer.get(), mLabelGoldCost.get(), infos.goldValue);
    PilotPlayer* pilot = shop_look::player();
    const bool owned = pilot->hasRoza(&roza);
    // Being current is judged per class, so several owned boats can be current at once, one in
    // each class. The ownership test keeps a boat that is not owned from counting as current.
    const BoatButtons b =
        buttonsFor(owned, owned && pilot->currentRozaTypeFor(infos.rozaClass) == infos.rozaType,
                   roza.isLocked(), pilot->currentGold(), infos.goldValue, roza.isLicenseCompleted());
    shop_look::show(mBuyButItem.get(), b.buy);
    shop_look::show(mGoldCostContainer.get(), b.goldPrice);
    shop_look::show(mSelectButItem.get(), b.select);
    shop_look::show(mBuyMoreButItem.get(), b.moreGold);
    shop_look::show(mLockInfoContainer.get(), b.lockInfo);
    if (b.lockInfo) {
        if (mLockInfoLabel)
            mLockInfoLabel->setString(lockText(roza));
        // A trophy type without an image, or a frame missing from the cache, leaves the sprite's
        // previous picture in place.
        const std::optional<std::string> trophy = Event::getTrophyImageFor(roza.unlockCriteria().trophyType);
        VLSpriteFrame* image =
            trophy ? VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(*trophy) : nullptr;
        if (mLockInfoSprite && image)
            mLockInfoSprite->setDisplayFrame(image);
        // Done last, once the text and the picture have their final content for this boat.
        shop_look::placeBefore(mLockInfoSprite.get(), mLockInfoLabel.get());
    }
}

// An open confirmation window blocks a second one, and a hidden Buy button blocks the question
// even if the call arrives by another route than a touch.
void ShopLayer::askBuy() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || mConfirmationWindow || !mBuyButItem->visible())
        return;
    const RozaInfos& infos = item->rozaStats()->rozaInfos();
    // Offered only when the gold suffices.
    if (shop_look::player()->currentGold() < infos.goldValue)
        return;
    shop_look::play(kSoundConfirm);
    auto* confirm = newAutoreleased<WKLWindow>();
    if (!confirm->initConfirmWindowWithTxt(
            LocalizedFormat::format("Purchase %@ for\n %d coins?", {infos.rozaName, infos.goldValue}), 4,
            WKLWindow::kStyleYesNo, shop_look::kYellow, shop_look::kConfirmCenter, this,
            &ShopLayer::afterBuyConfirmation))
        return;
    openConfirmation(confirm);
}

// Any button other than Yes counts as a refusal. Each path ends in closeConfirmation, so the shop
// gets its touches back whatever the outcome.
void ShopLayer::afterBuyConfirmation(VLNode* /*window*/, int button) {
    if (button != WKLWindow::kYesData) {
        shop_look::play(kSoundConfirm);
    } else if (buyRoza()) {
        shop_look::play(kSoundStore);
        // The boat is now owned and current, so this pass drops both the Buy and the Select
        // button.
        rozaSelected(mCurrentRozaSelected.get(), false);
        if (VLMenuItemRoza* item = mCurrentRozaSelected.get())
            mOverrideQuickLinkCategory =
                LicenseBundle::licenseEquivalentTo(item->rozaStats()->rozaInfos().rozaClass);
    } else {
        // Refused (owned meanwhile, or the gold short): nothing was bought, and the shop says so as a
        // refused upgrade does.
        shop_look::play(kSoundRefused);
    }
    closeConfirmation();
}

// The career lock is held from the ownership check to the end, so the balance tested is the one
// charged among code that takes the same lock. Ownership and gold are checked again here because
// they may have changed while the question was open.
bool ShopLayer::buyRoza() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || !item->rozaStats())
        return false;
    RozaStats* roza = item->rozaStats();
    const RozaInfos& infos = roza->rozaInfos();
    PilotPlayer* pilot = shop_look::player();
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Nothing is charged for a boat already owned, nor beyond the balance.
    if (pilot->hasRoza(roza) || pilot->currentGold() < infos.goldValue) {
        Log::info("shop: boat %d not bought (owned or too dear)", infos.rozaType);
        return false;
    }
    // The boat is added before the gold is spent, so a refused addition returns with the balance
    // untouched.
    if (!pilot->addRoza(roza))
        return false;
    if (!pilot->spendGold(infos.goldValue))
        Log::error("shop: the gold of boat %d could not be spent", infos.rozaType);
    // Set before saveStoryData below, so that the flag is part of what is saved.
    if (StoryCoordinator* story = StoryCoordinator::current())
        story->setConvoDone(kInCampaignConvo);
    pilot->setCurrentRoza(infos.rozaType);
    pilot->save();
    if (!GlobalDataManager::sharedInstance()->saveStoryData())
        Log::error("shop: the story flags could not be saved");
    keepPurchase("boat");
    refreshGoldLbl();
    shop_look::show(mBuyButItem.get(), false);
    shop_look::show(mBuyMoreButItem.get(), false);
    shop_look::show(mGoldCostContainer.get(), false);
    applyColorFor(item);
    return true;
}

// The button is hidden at once because the boat has just become its class's current one, a state
// in which buttonsFor offers no Select.
void ShopLayer::selectRoza() {
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!item || !mSelectButItem->visible())
        return;
    shop_look::play(kSoundConfirm);
    const RozaInfos& infos = item->rozaStats()->rozaInfos();
    shop_look::player()->setCurrentRoza(infos.rozaType);
    mSelectButItem->setVisible(false);
    mOverrideQuickLinkCategory = LicenseBundle::licenseEquivalentTo(infos.rozaClass);
}

// The boat type is stored under a key of the current profile, not its place in the carousel, so
// the saved choice survives a change in the menu order.
void ShopLayer::savePos() const {
    if (VLMenuItemRoza* item = mCurrentRozaSelected.get())
        platform::Defaults::standard().set(GlobalSettings::keyForCurrentProfile(kPositionKey),
                                           platform::PropertyValue(item->rozaStats()->rozaInfos().rozaType));
}

void ShopLayer::loadPos() {
    const platform::PropertyValue stored =
        platform::Defaults::standard().object(GlobalSettings::keyForCurrentProfile(kPositionKey));
    // A missing value or one that is not an integer is read as type 0, then looked up like any
    // other.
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
    // Moving the carousel can select the item through its callback; the flag keeps that silent and
    // must be cleared again afterwards.
    mDisableSfx = true;
    mBoatsMenu->moveToItemInstantly(found);
    // When the carousel does not report the wanted boat as selected, the windows and buttons are
    // filled by a direct call instead.
    if (mBoatsMenu->currentMenuItemSelected() != found)
        rozaSelected(found, false);
    mDisableSfx = false;
}

void ShopLayer::goToEvents() {
    if (!mQuickEventLink->visible())
        return;
    setTouchEnabled(false);
    mCurrentSlotSelected = nullptr;
    shop_look::play(kSoundStore);
    ProfileSettings* profile = ProfileSettings::sharedInstance();
    profile->setMenuSettings(5, 2);
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    EventBundle* bundle = nullptr;
    // The bundle comes from the boat bought or selected last; with -1, from the event of the
    // current game settings; and failing both, from category 0.
    if (mOverrideQuickLinkCategory != -1)
        bundle = data->getEventForCategory(mOverrideQuickLinkCategory);
    else if (Event* last = profile->currentGameSettings().event.get())
        bundle = last->eventBundle();
    if (!bundle)
        bundle = data->getEventForCategory(0);
    // Used once: the next trip through the link follows the last event again unless another boat
    // is bought or selected.
    mOverrideQuickLinkCategory = -1;
    Event* first = bundle && !bundle->events().empty() ? bundle->events().front().get() : nullptr;
    if (!first)
        Log::error("shop: the race link has no event bundle to open");
    // The game settings are written before the parent menu is shown, so the chosen event is
    // already in place by then. The event may be null here when no bundle has one.
    profile->setGame(GameSettings::kNoRace, 0, 0, -1, nullptr, nullptr, "", first, true);
    hideMenuInstantly();
    if (MainMenuLayer* parent = mParentLayer.get())
        parent->showMenu();
}
