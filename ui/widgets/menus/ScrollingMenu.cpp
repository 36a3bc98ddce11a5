/*
 * Runs a strip of menu items, in one or more rows, that slides until the current item rests at the
 * menu's origin. The moving methods store an index into the children and move the strip; the
 * refresh that follows selects the item found at the origin, shows its neighbours and scales the
 * items by their distance from a fixed centre. Adding or removing an item lays the strip out again
 * through buildGrid(), which also renews the item count and the bounds, so it has to run before
 * either is read.
 */
#include "ui/widgets/menus/ScrollingMenu.h"

#include "app/settings/GlobalSettings.h"
#include "engine/actions/VLCallFuncQV.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/nodes/VLMenuItemSprite.h"

#include <algorithm>
#include <cmath>

ScrollingMenu::DeviceConstants ScrollingMenu::deviceConstants() {
    // Only the iPad has values of its own; other devices take the struct's defaults. They decide
    // where on the x axis items are largest and how quickly they shrink away from it.
    if (GlobalSettings::sharedInstance()->isOnIpad())
        return {480, 2000};
    return {};
}

bool ScrollingMenu::initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding,
                                  int nbShowingItems) {
    return initWithArray(items, position, padding, nbShowingItems, 1);
}

bool ScrollingMenu::initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding,
                                  int nbShowingItems, int nbRows) {
    if (!VLLayer::init())
        return false;
    initWithItems(items);
    mPadding = padding;
    mMenuOrigin = position;
    mCurrentItemPos = 0;
    mSwipeOnlyOnMenu = true;
    mIsSwipingEnabled = true;
    mAnimSpeed = 1;
    mCurrentMenuItemSelected = nullptr;
    mNbShowingItems = nbShowingItems;
    // Rows are counted from one; fewer would leave the layout nowhere to put an item.
    mNbRow = std::max(nbRows, 1);
    setPosition(position);
    // Comes after the padding and the row count are set, because the layout reads both and divides
    // by the latter.
    buildGrid();
    return true;
}

// ---- Items

void ScrollingMenu::buildGrid() {
    sortAllChildren();
    const Children& items = children();
    mItemCount = static_cast<int>(items.size());
    mItemSize = items.empty() ? CGSize{} : items.front()->contentSize();
    float width = 0;
    float height = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Columns fill first: with two rows, items 0 and 1 share column 0, and item 3 lands at
        // column 1, row 1. One padding value serves as the pitch both ways.
        const int row = static_cast<int>(k % static_cast<std::size_t>(mNbRow));
        const int column = static_cast<int>(k / static_cast<std::size_t>(mNbRow));
        VLNode* item = items[k].get();
        item->setPosition({static_cast<float>(column) * mPadding, static_cast<float>(row) * mPadding});
        const CGSize size = item->contentSize();
        // Only the first row adds to the width, so each column counts once. Three items 50 wide
        // with a padding of 60 give 3 * 110, plus the closing 60, or 390.
        if (row == 0)
            width += size.width + mPadding;
        height = std::max(height, size.height);
    }
    width += mPadding;
    // Twice the tallest item and centred on y = 0, the height of the strip's own axis.
    mBoundRect = {{0, -height}, {width, 2 * height}};
    setContentSize({width, 2 * height});
}

void ScrollingMenu::addFrontItem(VLMenuItem* item) {
    // An item already in this menu is left where it is.
    if (!item || item->parent() == this)
        return;
    sortAllChildren();
    // One below the first item's tag, and used as the order too, so that the sort in buildGrid()
    // puts the new item in front: a first tag of 1 gives 0.
    const int tag = children().empty() ? 1 : children().front()->tag() - 1;
    addChild(item, tag, tag);
    buildGrid();
}

void ScrollingMenu::addBackItem(VLMenuItem* item) {
    if (!item || item->parent() == this)
        return;
    sortAllChildren();
    int tag = 1;
    if (!children().empty()) {
        VLNode* last = children().back().get();
        tag = last->tag();
        last->setTag(tag + 1);
    }
    addChild(item, tag, tag);
    buildGrid();
}

void ScrollingMenu::removeItem(VLMenuItem* item) {
    if (const int index = indexOf(item); index >= 0)
        removeAt(index, false);
}

void ScrollingMenu::removeItemAt(int index) {
    if (index >= 0 && index < static_cast<int>(children().size()))
        removeAt(index, true);
}

// The index must be valid; both callers check it. When the selected item goes, the one that slid
// into its index takes over. If it was the last, the flag decides: removing index 4 of 5 selects 0
// with wrapToFirst and 3 without.
void ScrollingMenu::removeAt(int index, bool wrapToFirst) {
    sortAllChildren();
    // The item may have no owner but this menu.
    const RefPtr<VLNode> child = children()[static_cast<std::size_t>(index)];
    const bool wasSelected = child.get() == mCurrentMenuItemSelected.get();
    removeChild(child.get(), true);
    buildGrid();
    if (!wasSelected)
        return;
    // Cleared so that the removed item is neither kept alive here nor handed to select() as the
    // previous selection.
    mCurrentMenuItemSelected = nullptr;
    if (mItemCount == 0)
        return;
    if (!wrapToFirst)
        mCurrentItemPos = 0;
    const int last = mItemCount - 1;
    manualySelectIdx(index <= last ? index : (wrapToFirst ? 0 : last), false);
}

// ---- Moving

void ScrollingMenu::manualySelectIdx(int index, bool animated) {
    // A bad index changes nothing: the strip keeps its current item and place.
    if (index < 0 || index >= static_cast<int>(children().size()))
        return;
    mCurrentItemPos = index;
    if (animated)
        moveToCurrentItem();
    else
        moveToCurrentItemInstantly();
}

void ScrollingMenu::manualySelectItem(VLMenuItem* item) {
    const int index = indexOf(item);
    if (index < 0)
        return;
    mCurrentItemPos = index;
    moveToCurrentItemInstantly();
}

// Does not check the index, so callers must pass one that is in range.
void ScrollingMenu::jumpToItem(int index) {
    mCurrentItemPos = index;
    jumpTo(GetPositionOfCurrentItem());
    QVRefreshSelection();
}

void ScrollingMenu::moveToItem(VLMenuItem* item) {
    if (const int index = indexOf(item); index >= 0)
        jumpToItem(index);
}

void ScrollingMenu::moveToItemInstantly(VLMenuItem* item) {
    // The same as moveToItem(), which already jumps without animation.
    moveToItem(item);
}

void ScrollingMenu::moveToPos(int index) {
    if (index >= 0 && index < mItemCount)
        jumpToItem(index);
}

void ScrollingMenu::moveToItemLeft(bool animated) {
    mCurrentItemPos = std::max(mCurrentItemPos - 1, 0);
    if (animated)
        moveToCurrentItem();
    else
        moveToCurrentItemInstantly();
}

void ScrollingMenu::moveToItemRight(bool animated) {
    // An empty strip makes the upper limit -1; the outer max brings the index back to 0.
    mCurrentItemPos = std::max(std::min(mCurrentItemPos + 1, mItemCount - 1), 0);
    if (animated)
        moveToCurrentItem();
    else
        moveToCurrentItemInstantly();
}

void ScrollingMenu::moveToCurrentItem() {
    // The refresh is handed to the scroll instead of being called here: it looks for the item at
    // the origin, and the strip has not arrived yet. A larger speed value lengthens the move,
    // since it multiplies the duration.
    scrollTo(GetPositionOfCurrentItem(), kMoveDuration * mAnimSpeed,
             VLCallFuncQV::actionWithTarget(this, &ScrollingMenu::QVRefreshSelection));
}

void ScrollingMenu::moveToCurrentItemInstantly() {
    jumpTo(GetPositionOfCurrentItem());
    QVRefreshSelectionInstantly();
}

CGPoint ScrollingMenu::GetPositionOfCurrentItem() const {
    return positionFor(mMenuOrigin, mCurrentItemPos, mPadding, 0);
}

CGPoint ScrollingMenu::GetPositionOfCurrentItemWithOffset(float offsetX) const {
    return positionFor(mMenuOrigin, mCurrentItemPos, mPadding, offsetX);
}

// ---- Selection and effects

void ScrollingMenu::QVunselectAll() {
    unselect(mCurrentMenuItemSelected);
}

void ScrollingMenu::QVRefreshSelection() {
    // Kept for the call: the item's block may take the strip away.
    const RefPtr<ScrollingMenu> keep(this);
    // With automatic selection off, the strip still rescales its items but keeps its selection and
    // visible items as they are.
    if (mIsAutoSelectingAtOrigin) {
        VLMenuItem* item = itemAtOrigin(mMenuOrigin);
        if (item && item != mCurrentMenuItemSelected.get()) {
            select(item, mCurrentMenuItemSelected);
            applyVisibilityFrom(item);
        }
    }
    applyEffectFromCurrentPosition();
}

void ScrollingMenu::QVRefreshSelectionInstantly() {
    QVRefreshSelection();
}

void ScrollingMenu::QVForceRefreshVisibility() {
    // Whatever lies at the origin only permits the refresh; the visible window is built around the
    // stored selection.
    if (itemAtOrigin(mMenuOrigin))
        applyVisibilityFrom(mCurrentMenuItemSelected.get());
}

void ScrollingMenu::applyOpacityOnItem(VLMenuItem* item, int distance, float seconds) {
    fadeByDistance(item, distance, seconds);
}

void ScrollingMenu::applyScaleDownOnItem(VLMenuItem* item, int distance, float seconds) {
    if (!item)
        return;
    const int d = std::abs(distance);
    // Distances 0, 1 and 2 give 1, 0.67 and 0.34, the same on both sides; anything farther gets
    // 0.01.
    const float scale = d < 3 ? 1 - 0.33f * static_cast<float>(d) : 0.01f;
    changeOverTime(
        item, kScaleActionTag, seconds, [item, scale] { item->setScale(scale); },
        VLScaleTo::actionWithDuration(seconds, scale));
}

void ScrollingMenu::applyEffectFromCurrentSelected(float seconds) {
    forEachAround(mCurrentMenuItemSelected.get(), [this, seconds](VLMenuItemSprite* item, int distance) {
        if (distance > 0) {
            if (mHasAlphaWhenNotSelected)
                applyOpacityOnItem(item, distance, seconds);
            if (mHasScaleDownWhenNotSelected)
                applyScaleDownOnItem(item, distance, seconds);
            return;
        }
        // The selection itself: fully shown and full size.
        item->stopAllActions();
        // Applied whatever the two flags say, so that an item shrunk or faded as a neighbour is
        // restored once selected.
        applyScaleDownOnItem(item, 0, seconds);
        applyOpacityOnItem(item, 0, seconds);
    });
}

void ScrollingMenu::applyEffectFromCurrentPosition() {
    if (!mCurrentMenuItemSelected)
        return;
    const DeviceConstants device = deviceConstants();
    for (const RefPtr<VLNode>& child : children()) {
        // The menu's position is added because the centre is given in the parent's space, not the
        // strip's.
        const float fromCenter = std::fabs(position().x + child->position().x - device.effectCenter);
        // With an effect distance of 2000, an item 500 away gets 0.75. The floor keeps items
        // beyond the distance from taking a zero or negative scale, which would mirror them.
        child->setScale(std::max(1 - fromCenter / device.effectDistance, 0.0001f));
    }
}

void ScrollingMenu::applyVisibilityFrom(VLMenuItem* item) {
    const int at = indexOf(item);
    if (at < 0)
        return;
    const Children& items = children();
    const int count = static_cast<int>(items.size());
    for (const RefPtr<VLNode>& child : items)
        child->setVisible(false);
    item->setVisible(true);
    if (mNbShowingItems <= 1)
        return;
    // Up to (n - 1) / 2 on the right; on the left one more when n is even, unless the end of the strip cuts
    // the right side. A cut side is not made up on the other.
    const int right = (mNbShowingItems - 1) / 2;
    // For four showing items, right is 1 and left is 2; at the very last item there is no room on
    // the right and left drops to 1, so two items show.
    const bool rightHasRoom = count - 1 - at >= right;
    const int left = rightHasRoom ? mNbShowingItems / 2 : (mNbShowingItems - 1) / 2;
    for (int k = 1; k <= left && at - k >= 0; ++k)
        items[static_cast<std::size_t>(at - k)]->setVisible(true);
    for (int k = 1; k <= right && at + k < count; ++k)
        items[static_cast<std::size_t>(at + k)]->setVisible(true);
}

// ---- Colour

void ScrollingMenu::setOpacity(std::uint8_t opacity) {
    VLCascadingRGBA<SwipeMenuLayer>::setOpacity(opacity);
    updateDisplayedOpacity(opacity);
}

// Each item takes the value as its own opacity, replacing what it had instead of being multiplied
// by it. Children without the colour protocol are skipped.
void ScrollingMenu::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->setOpacity(parentOpacity);
}

void ScrollingMenu::setColor(vlColor3B color) {
    VLCascadingRGBA<SwipeMenuLayer>::setColor(color);
}

// Empty, so a colour passed down from a parent does not reach the items through here.
void ScrollingMenu::updateDisplayedColor(vlColor3B) {}

// ---- Touches

void ScrollingMenu::touchTaken(VLMenuItem* item) {
    if (!item)
        return;
    // A touch on the current selection does not select it again.
    if (mIsSelectableOnClick && item != mCurrentMenuItemSelected.get())
        select(item, mCurrentMenuItemSelected);
    if (mHasDragNDrop)
        mItemRdyForDrag = item;
}

void ScrollingMenu::settle() {
    // The last valid index is one less than the item count, and with fewer than two items there is
    // nothing to turn to. The animated move then refreshes the selection when it ends.
    mCurrentItemPos = indexAfterDrag(mCurrentItemPos, mItemCount - 1, mItemCount >= 2, mPadding);
    moveToCurrentItem();
}
