#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/menus/SwipeMenuLayer.h"

#include <span>

class VLMenuItem;

// The kit's paged menu. It is made with columns, rows and a vertical-paging flag, but lays its items out
// as one row at a fixed horizontal pitch, one item a page, whatever those are. A swipe drags the row and
// snaps it to a page; the item at the origin is the selection and the others fade by their distance from
// it. All items stay shown. Unlike the sliding menu, it takes touches off its bounds unless told otherwise.
//
// Pages run from 0 to `iPageCount` inclusive: a row narrower than the screen counts one page (and swipes
// never turn it), a wider one as many pages as items less one.
class PagedGridMenu : public SwipeMenuLayer {
public:
    static constexpr float kMoveDuration = 0.5f;
    static constexpr float kFadeDuration = 0.15f;
    static constexpr float kContentHeight = 70;
    // The bounds' start; their width grows with every layout by the row's length.
    static constexpr CGRect kInitialBounds{{0, -20}, {0, 80}};

    // Autoreleased; null when the layer cannot be initialised. Null items are left out.
    [[nodiscard]] static PagedGridMenu* menuWithArray(std::span<VLMenuItem* const> items, int cols, int rows,
                                                      CGPoint position, CGPoint padding);
    [[nodiscard]] static PagedGridMenu* menuWithArray(std::span<VLMenuItem* const> items, int cols, int rows,
                                                      CGPoint position, CGPoint padding, bool verticalPages);
    [[nodiscard]] bool initWithArray(std::span<VLMenuItem* const> items, int cols, int rows, CGPoint position,
                                     CGPoint padding, bool verticalPaging);

    // Places the items one pitch apart from the menu's position at this moment (the origin while it is
    // built); widens the bounds by the row's length and counts the pages. Both arguments are ignored.
    void buildGrid(int cols, int rows);

    // ---- Moving
    // An item that is no child is ignored.
    void manualySelectItem(VLMenuItem* item);
    // One page back (not below 0) or on (not past `iPageCount`), animated.
    void moveToPageLeft();
    void moveToPageRight();
    void moveToCurrentPage();
    void moveToCurrentPageInstantly();
    CGPoint GetPositionOfCurrentPage() const;
    CGPoint GetPositionOfCurrentPageWithOffset(float offsetX) const;

    // ---- Selection upkeep, for the owner to call
    // The item at the origin becomes the selection (selected, then activated); then the items fade by
    // their distance from it.
    void QVRefreshSelection();
    void QVForceRefreshOpacity();
    void QVunselectAll();
    void applyOpacityFromCurrentSelected();
    void applyOpacityOnItem(VLMenuItem* item, int distance);

    // ---- Properties
    CGPoint padding() const { return _padding; }
    void setPadding(CGPoint padding) { _padding = padding; }
    CGPoint menuOrigin() const { return _menuOrigin; }
    void setMenuOrigin(CGPoint origin) { _menuOrigin = origin; }
    int iPageCount() const { return _iPageCount; }
    void setIPageCount(int count) { _iPageCount = count; }
    int iCurrentPage() const { return _iCurrentPage; }
    void setICurrentPage(int page) { _iCurrentPage = page; }
    bool bMoving() const { return isMoving(); }
    void setBMoving(bool moving) { setIsMoving(moving); }
    bool bSwipeOnlyOnMenu() const { return _bSwipeOnlyOnMenu; }
    void setBSwipeOnlyOnMenu(bool only) { _bSwipeOnlyOnMenu = only; }
    bool IsSwipingOnMenuOnlyEnabled() const { return _bSwipeOnlyOnMenu; }
    void SetSwipingOnMenuOnly(bool only) { _bSwipeOnlyOnMenu = only; }
    float fMoveDelta() const { return moveDelta(); }
    void setFMoveDelta(float delta) { setMoveDelta(delta); }
    float fMoveDeadZone() const { return moveDeadZone(); }
    void setFMoveDeadZone(float points) { setMoveDeadZone(points); }
    float GetSwipeDeadZone() const { return moveDeadZone(); }
    void SetSwipeDeadZone(float points) { setMoveDeadZone(points); }
    float fAnimSpeed() const { return _fAnimSpeed; }
    void setFAnimSpeed(float speed) { _fAnimSpeed = speed; }
    // Always 0; nothing reads it.
    float fPageLenght() const { return _fPageLenght; }
    void setFPageLenght(float length) { _fPageLenght = length; }
    VLMenuItem* currentMenuItemSelected() const { return _currentMenuItemSelected.get(); }
    void setCurrentMenuItemSelected(VLMenuItem* item) { _currentMenuItemSelected = item; }
    CGRect boundRect() const { return mBoundRect; }
    void setBoundRect(CGRect bound) { mBoundRect = bound; }

protected:
    CGRect swipeBound() const override { return mBoundRect; }
    bool keepsToItself() const override { return _bSwipeOnlyOnMenu; }
    CGPoint restingPosition() const override { return GetPositionOfCurrentPage(); }
    // Pages run from 0 to the page count, inclusive.
    void settle() override;

private:
    CGPoint _padding;
    CGPoint _menuOrigin;
    int _iPageCount = 0;
    int _iCurrentPage = 0;
    bool _bSwipeOnlyOnMenu = false;
    float _fAnimSpeed = 1;
    float _fPageLenght = 0;
    RefPtr<VLMenuItem> _currentMenuItemSelected;
    CGRect mBoundRect = kInitialBounds;
};
