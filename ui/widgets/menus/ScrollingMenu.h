#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLCascadingRGBA.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/menus/SwipeMenuLayer.h"

#include <span>

class VLMenuItem;

// The carousel of the boat shop and the selection screens: a strip of menu items that a horizontal swipe
// moves. The layer itself moves so that the current item stands at a fixed origin; a swipe moves by as many
// items as the finger travelled past a dead zone, and settles there. The item at the origin can become the
// selection by itself, items further from the selection can fade and shrink, and only a window of items
// around the selection is shown.
//
// The items are laid out one padding apart, filling the rows of a column first; the current position
// counts items, one padding each, also for a strip of several rows. It follows the colour-and-opacity
// protocol: an opacity goes to every item.
class ScrollingMenu : public VLCascadingRGBA<SwipeMenuLayer> {
public:
    // A scroll to the current item lasts this many seconds, times the animation speed.
    static constexpr float kMoveDuration = 0.5f;

    // Phone values; a tablet has its own.
    struct DeviceConstants {
        // The screen's centre and the distance over which an item shrinks to nothing, for the shrink by
        // position.
        float effectCenter = 240;
        float effectDistance = 1000;
    };
    static DeviceConstants deviceConstants();

    // Adds the items, puts the layer at `position` (where the first item's column stands) and lays the
    // strip out. Null items are left out. Without items the strip has no size.
    [[nodiscard]] bool initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding,
                                     int nbShowingItems, int nbRows);
    // One row.
    [[nodiscard]] bool initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding,
                                     int nbShowingItems);

    // ---- Items
    // An item already a child is ignored. The front item takes the tag one below the first child's; the
    // back item takes the last child's tag, which moves one up.
    void addFrontItem(VLMenuItem* item);
    void addBackItem(VLMenuItem* item);
    // Removes the item. When it was the selection, the item now at its index (the last when it was last)
    // is chosen instantly; without items nothing is selected.
    void removeItem(VLMenuItem* item);
    // Removes the child at `index` (ignored outside the children). When it was the selection, the next item
    // (the first when it was the last) is chosen instantly; without items nothing is selected.
    void removeItemAt(int index);
    // Lays the items out and sizes the strip and its bounds.
    void buildGrid();

    // ---- Moving
    // Ignored outside the children.
    void manualySelectIdx(int index, bool animated);
    // An item that is no child is ignored.
    void manualySelectItem(VLMenuItem* item);
    // The layer jumps to the item (children only), then the selection is refreshed.
    void moveToItem(VLMenuItem* item);
    void moveToItemInstantly(VLMenuItem* item);
    // Ignored outside 0 .. item count - 1.
    void moveToPos(int index);
    // One item back (not below the first) or on (not past the last).
    void moveToItemLeft(bool animated);
    void moveToItemRight(bool animated);
    void moveToCurrentItem();
    void moveToCurrentItemInstantly();
    CGPoint GetPositionOfCurrentItem() const;
    CGPoint GetPositionOfCurrentItemWithOffset(float offsetX) const;

    // ---- Selection and effects
    void QVunselectAll();
    // With auto-selection, the item at the origin becomes the selection (selected and activated, then the
    // visibility window moves to it); the shrink by position follows in every case.
    void QVRefreshSelection();
    void QVRefreshSelectionInstantly();
    void QVForceRefreshVisibility();
    // For the owning screen: fades and shrinks the items by their distance from the selection over
    // `seconds` (at once for 0 or less), as the alpha and scale-down flags ask.
    void applyEffectFromCurrentSelected(float seconds);
    void applyOpacityOnItem(VLMenuItem* item, int distance, float seconds);
    void applyScaleDownOnItem(VLMenuItem* item, int distance, float seconds);
    // Each item shrinks by its distance from the screen's centre.
    void applyEffectFromCurrentPosition();
    // Shows `item` and the window of items around it; hides the others.
    void applyVisibilityFrom(VLMenuItem* item);

    // ---- Colour: the opacity goes to every item; the colour is kept and goes nowhere.
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void setColor(vlColor3B color) override;
    void updateDisplayedColor(vlColor3B parentColor) override;

    // ---- Fields
    float padding() const { return mPadding; }
    CGPoint menuOrigin() const { return mMenuOrigin; }
    int itemCount() const { return mItemCount; }
    int currentItemPos() const { return mCurrentItemPos; }
    bool swipeOnlyOnMenu() const { return mSwipeOnlyOnMenu; }
    void setSwipeOnlyOnMenu(bool only) { mSwipeOnlyOnMenu = only; }
    bool isSwipingEnabled() const { return mIsSwipingEnabled; }
    void setIsSwipingEnabled(bool enabled) { mIsSwipingEnabled = enabled; }
    float animSpeed() const { return mAnimSpeed; }
    VLMenuItem* currentMenuItemSelected() const { return mCurrentMenuItemSelected.get(); }
    CGRect boundRect() const { return mBoundRect; }
    CGSize itemSize() const { return mItemSize; }
    int nbShowingItems() const { return mNbShowingItems; }
    void setNbShowingItems(int count) { mNbShowingItems = count; }
    int nbRow() const { return mNbRow; }
    bool isSelectableOnClick() const { return mIsSelectableOnClick; }
    void setIsSelectableOnClick(bool selectable) { mIsSelectableOnClick = selectable; }
    bool hasDragNDrop() const { return mHasDragNDrop; }
    void setHasDragNDrop(bool enabled) { mHasDragNDrop = enabled; }
    // The item a touch made ready for dragging; the owning screen moves it.
    VLMenuItem* itemRdyForDrag() const { return mItemRdyForDrag.get(); }
    void setItemRdyForDrag(VLMenuItem* item) { mItemRdyForDrag = item; }
    bool isAutoSelectingAtOrigin() const { return mIsAutoSelectingAtOrigin; }
    void setIsAutoSelectingAtOrigin(bool autoSelect) { mIsAutoSelectingAtOrigin = autoSelect; }
    bool hasScaleDown() const { return mHasScaleDownWhenNotSelected; }
    void setHasScaleDown(bool scaleDown) { mHasScaleDownWhenNotSelected = scaleDown; }
    bool hasAlpha() const { return mHasAlphaWhenNotSelected; }
    void setHasAlpha(bool alpha) { mHasAlphaWhenNotSelected = alpha; }

    // What the owning screen stores on the menu and the menu never reads (the shop's `fAnimSpeed` among
    // them: the scroll keeps its own speed).
    SwipeMenuLayer::StoredProperties& properties() { return _properties; }
    const SwipeMenuLayer::StoredProperties& properties() const { return _properties; }

protected:
    CGRect swipeBound() const override { return mBoundRect; }
    bool keepsToItself() const override { return mSwipeOnlyOnMenu; }
    bool followsFinger() const override { return mIsSwipingEnabled; }
    CGPoint restingPosition() const override { return GetPositionOfCurrentItem(); }
    void touchStarting() override { mItemRdyForDrag = nullptr; }
    // With selection on click, the item under the finger is selected; with drag and drop, made ready.
    void touchTaken(VLMenuItem* item) override;
    // The item passing the origin can become the selection.
    void dragged() override { QVRefreshSelection(); }
    void settle() override;

private:
    // Removes the child at `index`. A selection removed passes to the item now at the index, else to the
    // first item (`wrapToFirst`) or the last.
    void removeAt(int index, bool wrapToFirst);
    // Puts the current item at the origin at once, then refreshes the selection.
    void jumpToItem(int index);

    float mPadding = 0;
    CGPoint mMenuOrigin;
    int mItemCount = 0;
    int mCurrentItemPos = 0;
    bool mSwipeOnlyOnMenu = true;
    bool mIsSwipingEnabled = true;
    float mAnimSpeed = 1;
    RefPtr<VLMenuItem> mCurrentMenuItemSelected;
    CGRect mBoundRect;
    CGSize mItemSize;
    int mNbShowingItems = 0;
    int mNbRow = 1;
    bool mIsSelectableOnClick = false;
    bool mHasDragNDrop = false;
    WeakRef<VLMenuItem> mItemRdyForDrag;
    bool mIsAutoSelectingAtOrigin = false;
    bool mHasScaleDownWhenNotSelected = false;
    bool mHasAlphaWhenNotSelected = false;
    SwipeMenuLayer::StoredProperties _properties;
};
