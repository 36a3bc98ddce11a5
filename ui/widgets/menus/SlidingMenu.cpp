/*
 * Moves the row by shifting the whole layer: the current index and the pitch give the layer
 * position that brings that item to the menu origin. A step, a drag or a direct choice changes the
 * index first and then moves the layer to match. Selection is a separate pass that hit-tests the
 * origin, so it has to run once the layer has arrived. The index centres the shown window, while
 * the selected item centres the fade.
 */
#include "ui/widgets/menus/SlidingMenu.h"

#include "engine/nodes/VLMenuItem.h"

#include <algorithm>

SlidingMenu* SlidingMenu::menuWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding) {
    auto* menu = newAutoreleased<SlidingMenu>();
    return menu->initWithArray(items, position, padding) ? menu : nullptr;
}

bool SlidingMenu::initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding) {
    if (!VLLayer::init())
        return false;
    mItemCount = initWithItems(items);
    mPadding = padding;
    mMenuOrigin = position;
    mAnimSpeed = 1;
    mCurrentItemPos = 0;
    mCurrentMenuItemSelected = nullptr;
    mSwipeOnlyOnMenu = true;
    // The items must already be children, and the layer not yet moved: buildGrid adds the layer's
    // position to every item, so building after setPosition would count the origin twice.
    buildGrid();
    setPosition(mMenuOrigin);
    setAnchorPoint({0, 0});
    mNbShowingItems = kDefaultShowingItems;
    return true;
}

void SlidingMenu::buildGrid() {
    sortAllChildren();
    const CGPoint menu = position();
    float total = 0;
    float maxHeight = 0;
    int i = 0;
    for (const RefPtr<VLNode>& item : children()) {
        item->setAnchorPoint({0, 0});
        item->setPosition({menu.x + static_cast<float>(i) * mPadding, menu.y});
        item->setVisible(false);
        total += item->contentSize().width + mPadding;
        maxHeight = std::max(maxHeight, item->contentSize().height);
        ++i;
    }
    // Three items 100 wide with a padding of 20 make a total of 360 and a width of 380.
    mBoundRect = {{0, -maxHeight}, {total + mPadding, 2 * maxHeight}};
    setContentSize({total + mPadding, 2 * maxHeight});
}

// ---- Moving

void SlidingMenu::manualySelectItem(VLMenuItem* item) {
    const int index = indexOf(item);
    if (index < 0)
        return;
    mCurrentItemPos = index;
    moveToCurrentItemInstantly();
}

void SlidingMenu::moveToItemLeft() {
    mCurrentItemPos = std::max(mCurrentItemPos - 1, 0);
    moveToCurrentItem();
}

void SlidingMenu::moveToItemRight() {
    mCurrentItemPos = std::max(std::min(mCurrentItemPos + 1, mItemCount - 1), 0);
    moveToCurrentItem();
}

void SlidingMenu::moveToCurrentItem() {
    scrollTo(GetPositionOfCurrentItem(), kMoveDuration * mAnimSpeed, nullptr);
}

void SlidingMenu::moveToCurrentItemInstantly() {
    jumpTo(GetPositionOfCurrentItem());
}

CGPoint SlidingMenu::GetPositionOfCurrentItem() const {
    // With origin x 40, index 2 and pitch 120 the layer goes to -200, so the item placed at 240
    // stands at 40.
    return positionFor(mMenuOrigin, mCurrentItemPos, mPadding, 0);
}

CGPoint SlidingMenu::GetPositionOfCurrentItemWithOffset(float offsetX) const {
    return positionFor(mMenuOrigin, mCurrentItemPos, mPadding, offsetX);
}

// ---- Selection upkeep

void SlidingMenu::QVRefreshSelection() {
    // Kept for the call: the item's block may take the menu away.
    const RefPtr<SlidingMenu> keep(this);
    // The hit test does not look at visibility, so items still hidden by buildGrid can be found.
    // With nothing at the origin the old selection stays.
    VLMenuItem* item = itemAtOrigin(mMenuOrigin);
    if (item && item != mCurrentMenuItemSelected.get())
        select(item, mCurrentMenuItemSelected);
    applyVisibilityFromCurrentSelected();
}

void SlidingMenu::QVForceRefreshOpacity() {
    if (itemAtOrigin(mMenuOrigin))
        applyVisibilityFromCurrentSelected();
}

void SlidingMenu::QVunselectAll() {
    unselect(mCurrentMenuItemSelected);
}

void SlidingMenu::applyVisibilityFromCurrentSelected() {
    const Children& items = children();
    const int count = static_cast<int>(items.size());
    if (!mCurrentMenuItemSelected || mCurrentItemPos < 0 || mCurrentItemPos >= count)
        return;
    for (const RefPtr<VLNode>& child : items)
        child->setVisible(false);
    items[static_cast<std::size_t>(mCurrentItemPos)]->setVisible(true);
    // Neighbours alternately left and right; a side that has run out is passed over, so that the other
    // makes up for it.
    int shown = 1;
    int left = mCurrentItemPos - 1;
    int right = mCurrentItemPos + 1;
    bool leftTurn = true;
    // With five items, index 0 and three to show, left starts at -1, so its turns add nothing and
    // items 1 and 2 join item 0. The second condition ends the loop on a short strip.
    while (shown < mNbShowingItems && (left >= 0 || right < count)) {
        if (leftTurn && left >= 0) {
            items[static_cast<std::size_t>(left--)]->setVisible(true);
            ++shown;
        } else if (!leftTurn && right < count) {
            items[static_cast<std::size_t>(right++)]->setVisible(true);
            ++shown;
        }
        leftTurn = !leftTurn;
    }
}

void SlidingMenu::applyOpacityFromCurrentSelected() {
    fadeAround(mCurrentMenuItemSelected.get(), kFadeDuration);
}

void SlidingMenu::applyOpacityOnItem(VLMenuItem* item, int distance) {
    fadeByDistance(item, distance, kFadeDuration);
}

// ---- Touches

void SlidingMenu::settle() {
    // At pitch 100 a drag of -60 goes on one item, while -40 keeps the index and the scroll brings
    // the row back to rest.
    mCurrentItemPos = indexAfterDrag(mCurrentItemPos, mItemCount - 1, mItemCount >= 2, mPadding);
    moveToCurrentItem();
}
