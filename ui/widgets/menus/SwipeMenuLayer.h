#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <span>

class VLFiniteTimeAction;
class VLMenuItem;
class VLMenuItemSprite;

// What the swiped strips of menu items (the scrolling, sliding and paged menus) share: one finger followed
// from touch-down to lift, the rule that turns the finger's travel into a number of items, the hit tests
// over the strip's items, the strip's moves, and the fade of an item by its distance from the selection.
//
// The items are the layer's children, in the order given, with z order and tag 1, 2, 3, ... A touch is
// taken one at a time at priority -126 and swallowed:
//
//     down   refused on a hidden strip, for a second finger, and (when the strip keeps to itself) off the
//            strip's bounds on no item; otherwise the strip notes where the finger went down and the item
//            under it
//     move   the strip follows the finger's travel from its resting place
//     up     a strip that was dragged settles on an item
//
// The tracking goes back to waiting on every lift or cancel, also of a strip hidden meanwhile, so that a
// strip hidden during a drag still takes touches once it shows again.
class SwipeMenuLayer : public VLLayer {
public:
    static constexpr int kTouchPriority = -126;
    // Whole points of travel that a swipe must exceed to change the item.
    static constexpr float kDefaultDeadZone = 10;
    // The tags of an item's opacity and scale actions, stopped before new ones start.
    static constexpr int kOpacityActionTag = 1;
    static constexpr int kScaleActionTag = 2;
    // The tag of the strip's own scroll, stopped before a new one starts or a finger takes over.
    static constexpr int kScrollActionTag = 3;

    // The values a strip stores for its owner (the shop sets some of them) and never reads itself.
    struct StoredProperties {
        CGPoint padding;
        CGPoint menuOrigin;
        CGPoint touchOrigin;
        CGPoint touchStop;
        int iPageCount = 0;
        int iCurrentPage = 0;
        bool bMoving = false;
        bool bSwipeOnlyOnMenu = false;
        float fMoveDelta = 0;
        float fMoveDeadZone = 0;
        float fAnimSpeed = 0;
        float fPageLenght = 0;
    };

    // How many items a travel of `delta` points passes at `pitch` points an item: trunc(trunc(|delta| +
    // pitch / 2) / pitch). None for a pitch that is not positive or a travel that is not a number.
    static int stepsFor(float delta, float pitch);
    // The opacity of an item `distance` items from the selection: 255, 170, 85, then 0.
    static std::uint8_t opacityForDistance(int distance);
    // Fades `item` to the opacity of its distance, stopping its running fade: at once for a time of 0 or
    // less, else over `seconds`.
    static void fadeByDistance(VLMenuItem* item, int distance, float seconds);
    // Stops `item`'s action of `tag`; then, for a time of 0 or less, runs `atOnce`, else `action` under
    // that tag.
    static void changeOverTime(VLNode* item, int tag, float seconds, const std::function<void()>& atOnce,
                               VLFiniteTimeAction* action);

    // ---- Hit tests, with points in world (GL) space
    // The first child that is a menu item whose active area (moved to its origin) holds the point.
    VLMenuItem* GetItemAtPos(CGPoint point) const;
    VLMenuItem* GetItemWithinTouch(CGPoint point) const { return GetItemAtPos(point); }
    // Whether the strip's bounds, in its own space, hold the point.
    bool IsWithinBound(CGPoint point) const;
    // The index of `child` among the strip's children; -1 when it is not one.
    int indexOf(const VLNode* child) const;

    // ---- Touches
    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    // The item under the touch is unselected.
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;
    void resetState() { _state = 0; }

    // ---- Tracking
    int state() const { return _state; } // 0 waiting, 1 following a finger
    VLMenuItem* selectedItem() const { return _selectedItem.get(); }
    CGPoint touchOrigin() const { return _touchOrigin; }
    void setTouchOrigin(CGPoint point) { _touchOrigin = point; }
    CGPoint touchStop() const { return _touchStop; }
    void setTouchStop(CGPoint point) { _touchStop = point; }
    bool isMoving() const { return _moving; }
    void setIsMoving(bool moving) { _moving = moving; }
    float moveDelta() const { return _moveDelta; }
    void setMoveDelta(float delta) { _moveDelta = delta; }
    float moveDeadZone() const { return _deadZone; }
    void setMoveDeadZone(float points) { _deadZone = points; }

protected:
    // Touches on, and the items added in order; null items are left out. Answers how many were added.
    int initWithItems(std::span<VLMenuItem* const> items);

    // ---- What each strip answers
    // Its bounds, in its own space.
    virtual CGRect swipeBound() const = 0;
    // Whether a touch off the bounds and on no item is refused.
    virtual bool keepsToItself() const = 0;
    // Whether finger movement moves the strip.
    virtual bool followsFinger() const { return true; }
    // Where the strip rests on its current item or page.
    virtual CGPoint restingPosition() const = 0;
    // A touch-down about to be tracked; and taken, with the item under it (or null).
    virtual void touchStarting() {}
    virtual void touchTaken(VLMenuItem* /*item*/) {}
    // The strip has followed the finger.
    virtual void dragged() {}
    // The finger has lifted after dragging the strip: it moves to the item the drag leads to.
    virtual void settle() = 0;

    // ---- For the strips
    // The item standing at `origin`, a point of the strip's parent's space.
    VLMenuItem* itemAtOrigin(CGPoint origin) const;
    // `item` becomes the selection held in `selection`: the old one is unselected, the new one selected,
    // then activated. The strip is kept alive across the item's block.
    void select(VLMenuItem* item, RefPtr<VLMenuItem>& selection);
    // The selection held in `selection` is unselected and forgotten.
    static void unselect(RefPtr<VLMenuItem>& selection);
    // With a selection: `each` is called with every sprite item and its distance in items from the
    // selection (0 for the selection itself).
    void forEachAround(VLMenuItem* selection, const std::function<void(VLMenuItemSprite*, int)>& each) const;
    // With a selection: every other sprite item fades by its distance from it over `seconds`; the selection
    // (a sprite item) stops its actions and becomes opaque.
    void fadeAround(VLMenuItem* selection, float seconds);
    // Moves the strip to `position` over `seconds`, then runs `then` (if any); a scroll still running stops.
    void scrollTo(CGPoint position, float seconds, VLFiniteTimeAction* then);
    // Puts the strip at `position` at once, stopping a running scroll.
    void jumpTo(CGPoint position);
    // Where the strip stands for its item `index` to be at `origin`, moved on by `offsetX`.
    static CGPoint positionFor(CGPoint origin, int index, float pitch, float offsetX);
    // The item a finished drag settles on, from `current`: unchanged unless `canStep` and the travel,
    // truncated to whole points, passes the dead zone; a drag to the left moves forward. Kept within 0 and
    // `last`.
    int indexAfterDrag(int current, int last, bool canStep, float pitch) const;

private:
    CGPoint glLocation(const VLTouch* touch) const;

    int _state = 0;
    WeakRef<VLMenuItem> _selectedItem;
    CGPoint _touchOrigin;
    CGPoint _touchStop;
    bool _moving = false;
    float _moveDelta = 0;
    float _deadZone = kDefaultDeadZone;
};
