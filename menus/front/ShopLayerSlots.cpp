/*
 * Lays out the twelve part slots over the picture of the shown boat and reacts to touches on them.
 * setupSlotsPos works out the positions once, and has to run before updateSystemWindow, which
 * changes the picture and has refreshEquipmentSlots build a new slot menu from the boat's
 * equipment. A touched slot comes back through handleSlotTouch, which records it as the selection
 * and opens the parts window, or returns to the boat when the slot was put out.
 */
#include "menus/front/ShopLayer.h"

#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/PilotPlayer.h"
#include "career/RozaInfos.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/ShopLook.h"
#include "menus/front/VLMenuItemRoza.h"
#include "platform/core/Localization.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/WKLSlotMenu.h"
#include "ui/widgets/WKLWindow.h"

using platform::Localization;

namespace {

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
// Slots 9 and 10 are the two places of category 3, next to each other in one row. The box round
// linked weapons relies on this, so the number must follow any reordering of the table.
constexpr int kFirstWeaponSlot = 9;

} // namespace

// ---- The slots

const std::array<ShopLayer::SlotPlace, ShopLayer::kSlotCount>& ShopLayer::slotPlaces() {
    return kSlotPlaces;
}

void ShopLayer::setupSlotsPos() {
    const float f = shop_look::k();
    // The size used when the empty slot's frame can't be found.
    CGSize s{26 * f, 26 * f};
    if (VLSpriteFrame* empty =
            VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("empty_slot.png"))
        s = empty->rect().size;
    const float height = mSystemWindow->contentSize().height;
    const float x0 = 18 * f + s.width / 2;
    const float y0 = height + s.height / 2 - 63 * f;
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotPlace& place = kSlotPlaces[static_cast<std::size_t>(i)];
        // Columns are 42 points apart and rows 38, with y falling as rows go down. At f = 1 with a
        // slot of 26, x0 is 31 and y0 is height - 50, so slot 10 at column 4, row 2 lands at 199,
        // height - 126.
        mSlotPos[static_cast<std::size_t>(i)] = {x0 + 42 * f * static_cast<float>(place.column),
                                                 y0 - 38 * f * static_cast<float>(place.row)};
    }
}

void ShopLayer::updateSystemWindow(RozaStats& roza) {
    const float f = shop_look::k();
    // The previous boat's picture is taken out first, or the pictures would pile up.
    if (mSystemWindowRoza) {
        mSystemWindowRoza->removeFromParentAndCleanup(true);
        mSystemWindowRoza = nullptr;
    }
    const CGSize size = mSystemWindow->contentSize();
    mSystemWindowRoza = shop_look::frame(RozaStats::spriteNameForRozaType(roza.rozaInfos().rozaType));
    if (mSystemWindowRoza) {
        mSystemWindowRoza->setPosition({size.width / 2, size.height / 2 - 11 * f});
        mSystemWindow->addChild(mSystemWindowRoza.get(), 1);
    }
    refreshEquipmentSlots(roza);
    // A boat without its license shows a notice in place of the bars, and its picture is tinted
    // black.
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
    const float f = shop_look::k();
    if (mMenuSlot) {
        mMenuSlot->removeFromParentAndCleanup(true);
        mMenuSlot = nullptr;
    }
    // The box is a child of a slot in the removed menu, and the selection pointed at such a slot,
    // so both are forgotten. mCurrentSlotSelectedIdx is kept, and the controller resumes from that
    // place.
    mLinkedWeaponBox = nullptr;
    mCurrentSlotSelected = nullptr;
    const bool owned = shop_look::player()->hasRoza(&roza);
    auto* menu = newAutoreleased<WKLSlotMenu>();
    if (!menu->init())
        return;
    WeakRef<ShopLayer> weak(this);
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotPlace& place = kSlotPlaces[static_cast<std::size_t>(i)];
        EquipmentSlots* slots = roza.getEquipmentSlots(place.category);
        // A boat may have no slots of this category; the part is then null and the slot is drawn
        // empty and disabled below.
        EquipmentItem* item = slots ? slots->getEquipmentAt(place.index) : nullptr;
        auto* slot = newAutoreleased<WKLSlot>();
        if (!slot->initWithEquipmentItem(item, {26 * f, 26 * f}, {2 * f, 2 * f}, {1, 1, 1, 1}, {0, 0, 0, 1},
                                         owned, [weak](VLMenuItem* sender) {
                                             if (ShopLayer* self = weak.get())
                                                 self->handleSlotTouch(static_cast<WKLSlot*>(sender));
                                         })) {
            // A null entry makes slot() return null, so the controller's search passes over this
            // place.
            mSlots[static_cast<std::size_t>(i)] = nullptr;
            continue;
        }
        slot->setSlotEquipmentCategory(place.category);
        if (!item)
            slot->emptyTheSlot();
        slot->setPosition(mSlotPos[static_cast<std::size_t>(i)]);
        // With one slot in the category, index 0 is enabled and index 1 is not. An enabled slot
        // can still be empty.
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
            // Spans both weapon slots with 2 points to spare on each side: at f = 1, slots 26 wide
            // and 42 apart give 42 + 26 + 4 = 72.
            const float width = second->position().x - first->position().x + size.width + 4 * f;
            const float height = size.height + 4 * f;
            const std::array<CGPoint, 4> corners{{{0, 0}, {0, height}, {width, height}, {width, 0}}};
            box->drawPolyWithVerts(corners.data(), corners.size(), {0, 0, 0, 0}, 1, {0.6f, 0.4f, 0.1f, 1});
            box->setPosition({-2 * f, -2 * f});
            // As a child of the first slot, the box is placed relative to it and goes when the
            // slots are rebuilt; order -1 puts it behind.
            first->addChild(box, -1);
            mLinkedWeaponBox = box;
        }
    }
    menu->setPosition({0, 0});
    mSystemWindow->addChild(menu, 2);
    mMenuSlot = menu;
}

// Out-of-range indexes give null, which lets activateSlot pass on a failed search's -1.
WKLSlot* ShopLayer::slot(int index) const {
    if (index < 0 || index >= kSlotCount)
        return nullptr;
    return mSlots[static_cast<std::size_t>(index)].get();
}

void ShopLayer::handleSlotTouch(WKLSlot* slot) {
    shop_look::play(kSoundConfirm);
    VLMenuItemRoza* item = mCurrentRozaSelected.get();
    if (!slot || !item)
        return;
    // The slot was just put out, so the boat's own details come back.
    if (!slot->isActivated()) {
        mCurrentSlotSelected = nullptr;
        rozaSelected(item, false);
        return;
    }
    // An empty slot, or one on a boat without its license, becomes the selection too, but the
    // parts window is not filled for it.
    mCurrentSlotSelected = slot;
    if (item->rozaStats()->isLicenseCompleted() && slot->equipment())
        updatePartsWindow(slot->equipment());
}
