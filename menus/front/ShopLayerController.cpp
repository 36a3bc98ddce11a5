/*
 * Lets a controller drive the shop in place of touches. createNavig lays the focusable nodes out
 * in a one-column grid, and setupControllerForLayer routes button events to controlEvent along
 * with that grid. Up and down move the focus through the grid, while left and right act inside the
 * focused node, either the boat carousel or the part slots. Slot moves go through activateSlot,
 * which remembers the slot reached as the start of the next search.
 */
#include "menus/front/ShopLayer.h"

#include "app/shell/ControlEvent.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLSlot.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <algorithm>

// ---- Controller

void ShopLayer::createNavig(std::span<VLNode* const> items) {
    mNavigButton = RefPtr<Navig2DMenuContainer>::make();
    mNavigButton->initWithSize({1, static_cast<float>(items.size())}, true);
    mNavigButton->populateContainer(items);
}

void ShopLayer::setupControllerForLayer() {
    // The callback may be called after the layer is gone; the weak reference then yields null and
    // the event is dropped.
    WeakRef<ShopLayer> weak(this);
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [weak](bool pressed, int code) {
                                                    if (ShopLayer* self = weak.get())
                                                        self->controlEvent(pressed, code);
                                                });
}

// Searches from index, itself included, towards one end without wrapping. -1 means that no enabled
// slot with a part lies that way.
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

// When the search gives -1, slot() returns null and the remembered index stays as it was.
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
        // The grid's node is the whole carousel, so the corners are put round the boat selected in
        // it.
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
        // From slot 11 the search starts at 0, as 12 is out of range. From slot 9 with 10 and 11
        // empty, the first search fails and the second starts at 0.
        if (onCarousel)
            moveRightInSlidingMenu();
        else if (onSlots &&
                 !activateSlot(mCurrentSlotSelectedIdx + 1 >= kSlotCount ? 0 : mCurrentSlotSelectedIdx + 1,
                               true))
            // Past the last slot with a part: round to the first.
            activateSlot(0, true);
        break;
    case ControlEvent::kLeft:
        // The mirror of kRight: from slot 0 the search starts at 11 and runs down.
        if (onCarousel)
            moveLeftInSlidingMenu();
        else if (onSlots &&
                 !activateSlot(mCurrentSlotSelectedIdx - 1 < 0 ? kSlotCount - 1 : mCurrentSlotSelectedIdx - 1,
                               false))
            activateSlot(kSlotCount - 1, false);
        break;
    case ControlEvent::kA:
        if (onCarousel || onSlots) {
            // One press triggers one button at most, the first visible in this order.
            for (VLMenuItemSprite* b : {mBuyButItem.get(), mUpgradeButItem.get(), mSelectButItem.get(),
                                        mBuyMoreButItem.get(), mUpgradeMoreButItem.get()})
                if (b->visible()) {
                    Navig2DMenuContainer::pressItem(b);
                    break;
                }
        } else {
            Navig2DMenuContainer::pressItem(focus);
        }
        break;
    default:
        if (ControlEvent::isBack(code))
            Navig2DMenuContainer::pressItem(mBackButItem.get());
        break;
    }
}
