/*
 * Follows one finger at a time, moves the layer with it, and on the lift lets the derived strip
 * choose where to rest. _state decides whether a touch is admitted, _moving whether a lift has to
 * settle, and _moveDelta carries the travel from the last move to that settling. The selection
 * belongs to the derived strip and is passed in by reference. Scrolls and fades run as tagged
 * actions, so that a new one replaces the old.
 */
#include "ui/widgets/menus/SwipeMenuLayer.h"

#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItemSprite.h"

#include <algorithm>
#include <cmath>

int SwipeMenuLayer::stepsFor(float delta, float pitch) {
    // Written as a negation so that a NaN pitch is refused along with zero and negative ones.
    if (!(pitch > 0) || !std::isfinite(pitch) || !std::isfinite(delta))
        return 0;
    // Adding half a pitch rounds to the nearest item: at pitch 100 a travel of 149 gives
    // trunc(1.99) = 1, and 150 gives 2.
    const float steps = std::trunc(std::trunc(std::fabs(delta) + pitch / 2) / pitch);
    // A travel far beyond any strip still counts as a whole number of items.
    return steps >= 1e9f ? 1000000000 : static_cast<int>(steps);
}

std::uint8_t SwipeMenuLayer::opacityForDistance(int distance) {
    const int d = distance < 0 ? -distance : distance;
    return d < 3 ? static_cast<std::uint8_t>(255 - 85 * d) : 0;
}

void SwipeMenuLayer::fadeByDistance(VLMenuItem* item, int distance, float seconds) {
    if (!item)
        return;
    const std::uint8_t opacity = opacityForDistance(distance);
    changeOverTime(
        item, kOpacityActionTag, seconds, [item, opacity] { item->setOpacity(opacity); },
        VLFadeTo::actionWithDuration(seconds, opacity));
}

void SwipeMenuLayer::changeOverTime(VLNode* item, int tag, float seconds, const std::function<void()>& atOnce,
                                    VLFiniteTimeAction* action) {
    // Stopped before either branch, so that a running action cannot overwrite the new value. A
    // null action takes the instant branch too, so the value is still reached.
    item->stopActionByTag(tag);
    if (seconds <= 0 || !action) {
        atOnce();
        return;
    }
    action->setTag(tag);
    item->runAction(action);
}

int SwipeMenuLayer::initWithItems(std::span<VLMenuItem* const> items) {
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchSwallow(true);
    setTouchEnabled(true);
    int tag = 1;
    for (VLMenuItem* item : items)
        if (item) {
            // One number serves as z order and tag, so sorting by z keeps the order given. Null
            // entries use up no number.
            addChild(item, tag, tag);
            ++tag;
        }
    _state = 0;
    _selectedItem = nullptr;
    _moving = false;
    _moveDelta = 0;
    _deadZone = kDefaultDeadZone;
    sortAllChildren();
    return tag - 1;
}

// ---- Hit tests

VLMenuItem* SwipeMenuLayer::GetItemAtPos(CGPoint point) const {
    for (const RefPtr<VLNode>& child : children()) {
        auto* item = dynamic_cast<VLMenuItem*>(child.get());
        if (!item)
            continue;
        const CGRect area{{0, 0}, item->activeArea().size};
        if (area.containsPoint(item->convertToNodeSpace(point)))
            return item;
    }
    return nullptr;
}

bool SwipeMenuLayer::IsWithinBound(CGPoint point) const {
    return swipeBound().containsPoint(convertToNodeSpace(point));
}

int SwipeMenuLayer::indexOf(const VLNode* child) const {
    if (!child)
        return -1;
    const Children& items = children();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

VLMenuItem* SwipeMenuLayer::itemAtOrigin(CGPoint origin) const {
    const VLNode* above = parent();
    return GetItemAtPos(above ? above->convertToWorldSpace(origin) : origin);
}

// ---- Selection and moves

void SwipeMenuLayer::select(VLMenuItem* item, RefPtr<VLMenuItem>& selection) {
    if (!item)
        return;
    // The item's block may take the item out of the strip, or the strip away.
    const RefPtr<SwipeMenuLayer> keep(this);
    const RefPtr<VLMenuItem> keepItem(item);
    if (VLMenuItem* old = selection.get())
        old->unselected();
    // Stored before the item's callbacks run, so that its block already finds the new selection in
    // place.
    selection = item;
    item->selected();
    item->activate();
}

void SwipeMenuLayer::unselect(RefPtr<VLMenuItem>& selection) {
    if (VLMenuItem* old = selection.get())
        old->unselected();
    selection = nullptr;
}

void SwipeMenuLayer::forEachAround(VLMenuItem* selection,
                                   const std::function<void(VLMenuItemSprite*, int)>& each) const {
    const int selected = indexOf(selection);
    if (selected < 0)
        return;
    const Children& items = children();
    // Distance is a difference of child indexes: a child that is not a sprite item is passed over
    // but still counts as a step.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto* item = dynamic_cast<VLMenuItemSprite*>(items[i].get()))
            each(item, std::abs(static_cast<int>(i) - selected));
}

void SwipeMenuLayer::fadeAround(VLMenuItem* selection, float seconds) {
    forEachAround(selection, [seconds](VLMenuItemSprite* item, int distance) {
        if (distance > 0) {
            fadeByDistance(item, distance, seconds);
            return;
        }
        // Stops every action on the item, not just its fade, so that none still running changes it
        // after the full opacity is set.
        item->stopAllActions();
        item->setOpacity(255);
    });
}

void SwipeMenuLayer::scrollTo(CGPoint position, float seconds, VLFiniteTimeAction* then) {
    stopActionByTag(kScrollActionTag);
    VLFiniteTimeAction* scroll = VLSequence::actions({VLMoveTo::actionWithDuration(seconds, position), then});
    if (!scroll)
        return;
    // The tag sits on the whole sequence, so stopping the scroll also drops the action that was to
    // follow it.
    scroll->setTag(kScrollActionTag);
    runAction(scroll);
}

void SwipeMenuLayer::jumpTo(CGPoint position) {
    stopActionByTag(kScrollActionTag);
    setPosition(position);
}

CGPoint SwipeMenuLayer::positionFor(CGPoint origin, int index, float pitch, float offsetX) {
    return {origin.x - static_cast<float>(index) * pitch + offsetX, origin.y};
}

int SwipeMenuLayer::indexAfterDrag(int current, int last, bool canStep, float pitch) const {
    // The truncated travel must be strictly greater: with a dead zone of 10, 10.9 stays put. 11
    // passes, but at pitch 100 stepsFor still answers 0 below a travel of 50.
    if (!canStep || !(std::trunc(std::fabs(_moveDelta)) > _deadZone))
        return current;
    const int steps = stepsFor(_moveDelta, pitch);
    // In 64 bits: a far drag from a far index must not overflow on its way to the clamp.
    const long long target =
        _moveDelta < 0 ? static_cast<long long>(current) + steps : static_cast<long long>(current) - steps;
    // From index 3 with last 4 and pitch 100, a drag of -260 is three steps, target 6, clamped to
    // 4. The max keeps the upper bound from falling below 0 on an empty strip, as clamp requires.
    return static_cast<int>(std::clamp<long long>(target, 0, std::max(last, 0)));
}

// ---- Touches

CGPoint SwipeMenuLayer::glLocation(const VLTouch* touch) const {
    return VLDirector::sharedDirector()->convertToGL(touch->locationInView());
}

void SwipeMenuLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool SwipeMenuLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    // A second finger is refused before anything is noted: it must not move the first one's origin.
    if (!touch || !visible() || _state != 0)
        return false;
    touchStarting();
    _touchOrigin = glLocation(touch);
    VLMenuItem* item = GetItemWithinTouch(_touchOrigin);
    _selectedItem = item;
    // A refusal here leaves _state at 0, so the next touch can still be taken.
    if (keepsToItself() && !item && !IsWithinBound(_touchOrigin))
        return false;
    _state = 1;
    touchTaken(item);
    return true;
}

void SwipeMenuLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (!touch || !visible())
        return;
    _touchStop = glLocation(touch);
    if (!followsFinger())
        return;
    _moveDelta = _touchStop.x - _touchOrigin.x;
    const CGPoint rest = restingPosition();
    // The travel is measured from touch-down and added to the resting place, not to the present
    // position, so moves do not add up: rest -200 and travel -40 give -240 after however many
    // events.
    jumpTo({rest.x + _moveDelta, rest.y});
    _moving = true;
    dragged();
}

void SwipeMenuLayer::vlTouchEnded(VLTouch* touch, VLEvent*) {
    _state = 0;
    if (!touch || !visible())
        return;
    _touchOrigin = glLocation(touch);
    if (!_moving)
        return;
    _moving = false;
    settle();
}

void SwipeMenuLayer::vlTouchCancelled(VLTouch*, VLEvent*) {
    _state = 0;
    if (!visible())
        return;
    // The item is held weakly, so it may be gone since touch-down.
    if (VLMenuItem* item = _selectedItem.get())
        item->unselected();
}
