/*
 * Lays the items out in one row and moves the whole menu so that the current page's item comes to
 * rest at the origin. Page changes store an index, then scroll or jump to a position worked out
 * from the origin, that index and the horizontal padding. The scroll carries no completion action,
 * so the selection and the fades are brought up to date through the refresh methods.
 */
#include "ui/widgets/menus/PagedGridMenu.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItem.h"

#include <algorithm>

PagedGridMenu* PagedGridMenu::menuWithArray(std::span<VLMenuItem* const> items, int cols, int rows,
                                            CGPoint position, CGPoint padding) {
    return menuWithArray(items, cols, rows, position, padding, false);
}

PagedGridMenu* PagedGridMenu::menuWithArray(std::span<VLMenuItem* const> items, int cols, int rows,
                                            CGPoint position, CGPoint padding, bool verticalPages) {
    auto* menu = newAutoreleased<PagedGridMenu>();
    return menu->initWithArray(items, cols, rows, position, padding, verticalPages) ? menu : nullptr;
}

bool PagedGridMenu::initWithArray(std::span<VLMenuItem* const> items, int cols, int rows, CGPoint position,
                                  CGPoint padding, bool /*verticalPaging*/) {
    if (!VLLayer::init())
        return false;
    initWithItems(items);
    _padding = padding;
    _iCurrentPage = 0;
    _bSwipeOnlyOnMenu = false;
    _menuOrigin = position;
    _fAnimSpeed = 1;
    _fPageLenght = 0;
    mBoundRect = kInitialBounds;
    // The order matters: the items must already be children, the content size below reads the
    // width computed here, and the menu must not have moved yet, since each item's place includes
    // the menu's position and would count the origin twice.
    buildGrid(cols, rows);
    setContentSize({mBoundRect.size.width, kContentHeight});
    setPosition(_menuOrigin);
    _currentMenuItemSelected = nullptr;
    return true;
}

void PagedGridMenu::buildGrid(int /*cols*/, int /*rows*/) {
    sortAllChildren();
    const CGPoint menu = position();
    int i = 0;
    for (const RefPtr<VLNode>& item : children()) {
        item->setPosition({menu.x + static_cast<float>(i) * _padding.x, menu.y});
        ++i;
    }
    const float length = static_cast<float>(i) * _padding.x;
    mBoundRect.size.width += length;
    // On a screen 480 wide with a pitch of 100, four items make 400 and one page; six make 600 and
    // a count of 5, which is also the last item's index.
    _iPageCount = length < VLDirector::sharedDirector()->winSize().width ? 1 : i - 1;
}

// ---- Moving

void PagedGridMenu::manualySelectItem(VLMenuItem* item) {
    const int index = indexOf(item);
    if (index < 0)
        return;
    _iCurrentPage = index;
    moveToCurrentPageInstantly();
}

void PagedGridMenu::moveToPageLeft() {
    _iCurrentPage = std::max(_iCurrentPage - 1, 0);
    moveToCurrentPage();
}

void PagedGridMenu::moveToPageRight() {
    // The outer max holds the page at 0 even if a negative page count has been set.
    _iCurrentPage = std::max(std::min(_iCurrentPage + 1, _iPageCount), 0);
    moveToCurrentPage();
}

void PagedGridMenu::moveToCurrentPage() {
    // The speed multiplies the duration, so a larger value is slower: 2 makes the move last one
    // second.
    scrollTo(GetPositionOfCurrentPage(), kMoveDuration * _fAnimSpeed, nullptr);
}

void PagedGridMenu::moveToCurrentPageInstantly() {
    jumpTo(GetPositionOfCurrentPage());
}

CGPoint PagedGridMenu::GetPositionOfCurrentPage() const {
    return positionFor(_menuOrigin, _iCurrentPage, _padding.x, 0);
}

CGPoint PagedGridMenu::GetPositionOfCurrentPageWithOffset(float offsetX) const {
    return positionFor(_menuOrigin, _iCurrentPage, _padding.x, offsetX);
}

// ---- Selection upkeep

void PagedGridMenu::QVRefreshSelection() {
    // Kept for the call: the item's block may take the menu away.
    const RefPtr<PagedGridMenu> keep(this);
    VLMenuItem* item = itemAtOrigin(_menuOrigin);
    // An item that is already the selection is not selected again, so its block does not run
    // twice; the fades are refreshed either way.
    if (item && item != _currentMenuItemSelected.get())
        select(item, _currentMenuItemSelected);
    applyOpacityFromCurrentSelected();
}

void PagedGridMenu::QVForceRefreshOpacity() {
    // The item at the origin is only a condition here; the fades are centred on the stored
    // selection.
    if (itemAtOrigin(_menuOrigin))
        applyOpacityFromCurrentSelected();
}

void PagedGridMenu::QVunselectAll() {
    unselect(_currentMenuItemSelected);
}

void PagedGridMenu::applyOpacityFromCurrentSelected() {
    fadeAround(_currentMenuItemSelected.get(), kFadeDuration);
}

void PagedGridMenu::applyOpacityOnItem(VLMenuItem* item, int distance) {
    fadeByDistance(item, distance, kFadeDuration);
}

// ---- Touches

void PagedGridMenu::settle() {
    _iCurrentPage = indexAfterDrag(_iCurrentPage, _iPageCount, _iPageCount >= 2, _padding.x);
    // Runs even when the index has not changed, so that a drag that turns no page still ends with
    // the row back in place.
    moveToCurrentPage();
}
