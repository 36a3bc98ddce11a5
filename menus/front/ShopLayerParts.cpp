/*
 * Shows the selected slot's part in the stats window and sells its upgrades for tools.
 * createPartsWindow builds the labels once, hidden; updatePartsWindow then fills them for each
 * part and picks the button through offerFor. A press on that button leads to askUpgrade, which
 * opens a yes/no window, and its answer arrives in afterUpgradeConfirmation, where the tools are
 * spent. Both ends work on mCurrentSlotSelected and mCurrentRozaSelected, and a completed upgrade
 * refreshes the same window with the next price.
 */
#include "menus/front/ShopLayer.h"

#include "career/EquipmentItem.h"
#include "career/GlobalDataManager.h"
#include "career/LocalizedFormat.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/front/ShopLook.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLWindow.h"

#include <mutex>

using platform::Localization;
using platform::Log;

namespace {

// The scale of the parts window's stats, effect and level, and the points its texts keep from each other
// and from the window's sides.
constexpr float kPartsTextScale = 0.7f;
// Points like this one are multiplied by shop_look::k() where they are used.
constexpr float kPartsMargin = 8;
// From the window's top: the part's name under the header's line (which runs 32 to 33 points down), its
// stats under the name.
constexpr float kPartsNameDrop = 35;
constexpr float kPartsStatsDrop = 59;

// Systems are worded as installed or not; other parts have levels.
bool isSystem(const EquipmentItem& item) {
    return item.isPassiveSystem() || item.isActiveSystem();
}

} // namespace

// ---- The parts window

ShopLayer::PartOffer ShopLayer::offerFor(bool owned, int upgradesLeft, int tools, int price) {
    PartOffer offer;
    // With one upgrade left on an owned boat and a price of 4, 5 tools give upgrade and 3 give
    // moreTools. A boat not owned, or a part with nothing left, gets neither.
    if (upgradesLeft > 0 && owned) {
        offer.upgrade = tools >= price;
        offer.moreTools = !offer.upgrade;
    }
    return offer;
}

int ShopLayer::upgradePrice(const EquipmentItem& item) {
    // The price rises with the upgrades already made: a cost of 3 with 2 done gives 5 tools. The
    // window, the question and the charge all take it from here, so they agree.
    return item.upgradeCost() + item.nbUpgrade();
}

// Needs mStatsWindow. Returns false when a label could not be made, since updatePartsWindow uses
// all four without checking them.
bool ShopLayer::createPartsWindow() {
    const float f = shop_look::k();
    const CGSize size = mStatsWindow->contentSize();
    mPartsContainer = VLNode::node();
    mPartsContainer->setVisible(false);
    mStatsWindow->addChild(mPartsContainer.get(), 2);
    mPartNameLbl =
        shop_look::label("", shop_look::kOutlineFont, {size.width / 2, size.height - kPartsNameDrop * f}, 1,
                         {0.5f, 1}, mPartsContainer.get());
    // The wrap width is in unscaled points, so it is divided by the scale. At f = 1 a window 230
    // wide gives 210 / 0.7 = 300, drawn as 210 with 10 points free on each side.
    mPartStatsLbl = VLLabelBMFont::labelWithString("", shop_look::kOutlineFont, (size.width - 20 * f) / 0.7f,
                                                   kVLTextAlignmentLeft);
    if (mPartStatsLbl) {
        mPartStatsLbl->setScale(0.7f);
        mPartStatsLbl->setAnchorPoint({0, 1});
        mPartStatsLbl->setPosition({10 * f, size.height - kPartsStatsDrop * f});
        mPartsContainer->addChild(mPartStatsLbl.get());
    }
    // The large width keeps the effect from wrapping. Its position is left to updatePartsWindow,
    // because it depends on the kind of part.
    mPartUpgradeLbl =
        VLLabelBMFont::labelWithString("", shop_look::kOutlineFont, 9999, kVLTextAlignmentRight);
    if (mPartUpgradeLbl) {
        mPartUpgradeLbl->setScale(0.7f);
        mPartUpgradeLbl->setAnchorPoint({1, 1});
        mPartUpgradeLbl->setColor(shop_look::kGreen);
        mPartsContainer->addChild(mPartUpgradeLbl.get());
    }
    mPartUpgradeLeftLbl = shop_look::label("", shop_look::kOutlineFont, {size.width / 2, 10 * f}, 0.7f,
                                           {0.5f, 0}, mPartsContainer.get());
    if (mPartNameLbl)
        mPartNameLbl->setColor(shop_look::kYellow);
    return mPartNameLbl && mPartStatsLbl && mPartUpgradeLbl && mPartUpgradeLeftLbl;
}

// Without a part or a shown boat the window keeps what it had.
void ShopLayer::updatePartsWindow(EquipmentItem* item) {
    VLMenuItemRoza* shown = mCurrentRozaSelected.get();
    if (!item || !shown)
        return;
    const float f = shop_look::k();
    RozaStats* roza = shown->rozaStats();
    const int price = upgradePrice(*item);
    shop_look::setPrice(mToolCostContainer.get(), mLabelToolCost.get(), price);
    mToolCostContainer->setVisible(!roza->isLocked());
    // The boat's own price, bars, lock text and notice share this space with the part, so they go
    // first.
    for (VLNode* node : {mGoldCostContainer.get(), mStatsContainer.get(), mLockInfoContainer.get(),
                         static_cast<VLNode*>(mInfoLabel.get())})
        shop_look::show(node, false);
    mPartsContainer->setVisible(true);
    // All the buttons go off before the offer is read, so a button left from the boat or from
    // another part can't stay on.
    for (VLMenuItemSprite* b : {mBuyButItem.get(), mBuyMoreButItem.get(), mSelectButItem.get(),
                                mUpgradeButItem.get(), mUpgradeMoreButItem.get()})
        b->setVisible(false);
    const PartOffer offer = offerFor(shop_look::player()->hasRoza(roza), item->nbUpgradeLeft(),
                                     shop_look::player()->currentTool(), price);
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
    // Texts too wide for our font at their places and scales are drawn smaller, never moved.
    mPartNameLbl->setScale(1);
    WKLGrid::fitLabel(mPartNameLbl.get(), size.width - 2 * kPartsMargin * f);
    // The scales are set afresh before fitting, as a long text of an earlier part may have left
    // them smaller.
    mPartStatsLbl->setScale(kPartsTextScale);
    mPartUpgradeLbl->setScale(kPartsTextScale);
    // A weapon's effect stands centred near the bottom, clear of the stats, so the two texts need
    // not share a line's width.
    if (item->isWeapon()) {
        mPartUpgradeLbl->setAnchorPoint({0.5f, 1});
        mPartUpgradeLbl->setPosition({size.width / 2, 45 * f});
    } else {
        mPartUpgradeLbl->setAnchorPoint({1, 1});
        mPartUpgradeLbl->setPosition({size.width - 7 * f, size.height - kPartsStatsDrop * f});
        // The effect of an upgrade stands level with the stats, from the right edge: both give way alike.
        const float left = mPartStatsLbl->contentSize().width * kPartsTextScale;
        const float right = mPartUpgradeLbl->contentSize().width * kPartsTextScale;
        // Room runs from the left edge of the stats to the right edge of the effect, less the gap
        // between them.
        const float room = mPartUpgradeLbl->position().x - mPartStatsLbl->position().x - kPartsMargin * f;
        // Each text gets a share in proportion to its width: 120 and 80 in a room of 150 become 90
        // and 60.
        if (left + right > room && room > 0) {
            WKLGrid::fitLabel(mPartStatsLbl.get(), room * left / (left + right));
            WKLGrid::fitLabel(mPartUpgradeLbl.get(), room * right / (left + right));
        }
    }
    // Comes last because it may hide the price and the effect set up above.
    updateUpgradeTextFor(*item);
}

void ShopLayer::updateUpgradeTextFor(const EquipmentItem& item) {
    const int left = item.nbUpgradeLeft();
    // Upgrades made plus those left give the top level: 2 made and 3 left read "Level 2/5".
    const int max = item.nbUpgrade() + left;
    const bool system = isSystem(item);
    const bool locked = mCurrentRozaSelected && mCurrentRozaSelected->rozaStats()->isLocked();
    // Nothing is left to buy, so the effect and the price go too.
    if (left < 1) {
        mPartUpgradeLeftLbl->setString(Localization::localized(system ? "INSTALLED" : "MAX LEVEL"));
        mPartUpgradeLeftLbl->setColor(system ? shop_look::kGreen : shop_look::kRed);
        mPartUpgradeLeftLbl->setVisible(true);
        mPartUpgradeLbl->setVisible(false);
        mToolCostContainer->setVisible(false);
    } else if (!system) {
        mPartUpgradeLeftLbl->setString(LocalizedFormat::format("Level %d/%d", {max - left, max}));
        mPartUpgradeLeftLbl->setColor(shop_look::kGreen);
        mPartUpgradeLeftLbl->setVisible(true);
        mPartUpgradeLbl->setVisible(true);
        mToolCostContainer->setVisible(!locked);
    } else {
        // A system not yet installed has no level to show; its price stays as updatePartsWindow
        // left it.
        mPartUpgradeLeftLbl->setVisible(false);
        mPartUpgradeLbl->setVisible(false);
    }
}

// Only asks; nothing is spent here. The button is visible only when the offer allowed the upgrade,
// so that check also stands for ownership and balance at the last refresh.
void ShopLayer::askUpgrade() {
    WKLSlot* slot = mCurrentSlotSelected.get();
    EquipmentItem* item = slot ? slot->equipment() : nullptr;
    if (!item || mConfirmationWindow || !mUpgradeButItem->visible())
        return;
    shop_look::play(kSoundConfirm);
    const int price = upgradePrice(*item);
    const std::string verb = Localization::localized(isSystem(*item) ? "Install" : "Upgrade");
    // A price of 1 reads "tool", 2 or more "tools".
    const std::string plural = price < 2 ? std::string() : Localization::localized("s");
    auto* confirm = newAutoreleased<WKLWindow>();
    if (!confirm->initConfirmWindowWithTxt(
            LocalizedFormat::format("%@ for %d tool%@?", {verb, price, plural}), 4, WKLWindow::kStyleYesNo,
            shop_look::kYellow, shop_look::kConfirmCenter, this, &ShopLayer::afterUpgradeConfirmation))
        return;
    openConfirmation(confirm);
}

// Every answer but yes ends in the refused sound. Selection, price and balance are read again here
// rather than carried over from the question.
void ShopLayer::afterUpgradeConfirmation(VLNode* /*window*/, int button) {
    WKLSlot* slot = mCurrentSlotSelected.get();
    EquipmentItem* item = slot ? slot->equipment() : nullptr;
    VLMenuItemRoza* shown = mCurrentRozaSelected.get();
    bool done = false;
    if (button == WKLWindow::kYesData && item && shown) {
        PilotPlayer* pilot = shop_look::player();
        // Held from the balance check through the save, and released before the display is
        // refreshed.
        std::lock_guard lock(GlobalDataManager::careerLock());
        // Taken before upgrade(), because the upgrade count is part of the price and would raise
        // it.
        const int price = upgradePrice(*item);
        const int before = item->nbUpgrade();
        // Charged only for an upgrade that took place on an owned boat, within the balance.
        if (pilot->hasRoza(shown->rozaStats()) && pilot->currentTool() >= price) {
            item->upgrade();
            // The count tells whether upgrade() had an effect; if it did not rise, no tools are
            // spent.
            if (item->nbUpgrade() > before) {
                if (!pilot->spendTool(price))
                    Log::error("shop: the tools of an upgrade could not be spent");
                // Saved first, so that the write to disk in keepPurchase comes after the new state
                // has been handed over.
                pilot->save();
                keepPurchase("upgrade");
                done = true;
            }
        }
    }
    // done implies a slot, a part and a boat, so none of them is null in this branch.
    if (done) {
        shop_look::play(kSoundStore);
        refreshToolLbl();
        slot->refreshColors(true);
        slot->refreshDraw();
        changeStatsBars(*shown->rozaStats());
        updatePartsWindow(item);
    } else {
        shop_look::play(kSoundRefused);
    }
    closeConfirmation();
}
