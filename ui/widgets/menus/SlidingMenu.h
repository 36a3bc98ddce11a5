#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/menus/SwipeMenuLayer.h"

#include <span>

class VLMenuItem;

// A one-row carousel of menu items, offered beside the scrolling menu: the items stand one pitch apart, a
// horizontal swipe drags the row and snaps it to an item, and the item at the menu's origin is the
// selection. Only three items around the selection show, and the others fade by their distance from it;
// the owner keeps the selection up to date (QVRefreshSelection) after the row has moved.
//
// A drag or a step to the right ends at the last item.
class SlidingMenu : public SwipeMenuLayer {
public:
    static constexpr int kDefaultShowingItems = 3;
    // A snap lasts this many seconds, times the animation speed; a fade by distance lasts kFadeDuration.
    static constexpr float kMoveDuration = 0.5f;
    static constexpr float kFadeDuration = 0.15f;

    // Autoreleased; null when the layer cannot be initialised. Null items are left out.
    [[nodiscard]] static SlidingMenu* menuWithArray(std::span<VLMenuItem* const> items, CGPoint position,
                                                    float padding);
    [[nodiscard]] bool initWithArray(std::span<VLMenuItem* const> items, CGPoint position, float padding);

    // Places the items one pitch apart from the menu's position at this moment (the origin while it is
    // built), anchored at their lower left, hidden until a selection shows them; sizes the bounds.
    void buildGrid();

    // ---- Moving
    // An item that is no child is ignored.
    void manualySelectItem(VLMenuItem* item);
    // One item back (not below the first) or on (not past the last), animated.
    void moveToItemLeft();
    void moveToItemRight();
    void moveToCurrentItem();
    void moveToCurrentItemInstantly();
    CGPoint GetPositionOfCurrentItem() const;
    CGPoint GetPositionOfCurrentItemWithOffset(float offsetX) const;

    // ---- Selection upkeep, for the owner to call
    // The item at the origin becomes the selection (selected, then activated), then the window of shown
    // items moves to it.
    void QVRefreshSelection();
    void QVForceRefreshOpacity();
    void QVunselectAll();
    // With a selection: the current item and its neighbours, alternately left and right, up to the number
    // of showing items; the others are hidden.
    void applyVisibilityFromCurrentSelected();
    // With a selection: the other items fade by their distance from it; the selection is fully opaque.
    void applyOpacityFromCurrentSelected();
    void applyOpacityOnItem(VLMenuItem* item, int distance);

    // ---- Fields
    float padding() const { return mPadding; }
    CGPoint menuOrigin() const { return mMenuOrigin; }
    int itemCount() const { return mItemCount; }
    int currentItemPos() const { return mCurrentItemPos; }
    float animSpeed() const { return mAnimSpeed; }
    VLMenuItem* currentMenuItemSelected() const { return mCurrentMenuItemSelected.get(); }
    CGRect boundRect() const { return mBoundRect; }
    int nbShowingItems() const { return mNbShowingItems; }
    bool swipeOnlyOnMenu() const { return mSwipeOnlyOnMenu; }
    void setSwipeOnlyOnMenu(bool only) { mSwipeOnlyOnMenu = only; }
    float GetSwipeDeadZone() const { return moveDeadZone(); }
    void SetSwipeDeadZone(float points) { setMoveDeadZone(points); }

    // What the owner stores on the menu and the menu never reads.
    SwipeMenuLayer::StoredProperties& properties() { return _properties; }
    const SwipeMenuLayer::StoredProperties& properties() const { return _properties; }

protected:
    CGRect swipeBound() const override { return mBoundRect; }
    bool keepsToItself() const override { return mSwipeOnlyOnMenu; }
    CGPoint restingPosition() const override { return GetPositionOfCurrentItem(); }
    // The last item bounds the index: one further would leave the shown window on an item that is not
    // there.
    void settle() override;

private:
    float mPadding = 0;
    CGPoint mMenuOrigin;
    int mItemCount = 0;
    int mCurrentItemPos = 0;
    [[maybe_unused]] float mItemLength = 0; // kept as the menu has it; nothing reads it
    bool mSwipeOnlyOnMenu = true;
    float mAnimSpeed = 1;
    RefPtr<VLMenuItem> mCurrentMenuItemSelected;
    CGRect mBoundRect;
    int mNbShowingItems = kDefaultShowingItems;
    SwipeMenuLayer::StoredProperties _properties;
};
