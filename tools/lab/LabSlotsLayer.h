#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

class DragAndDropInfos;
class VLLabelBMFont;
class VLScene;
class WKLScrollingSlotMenu;
class WKLSlot;
class WKLSlotMenu;

// The widget gallery's "slots" page: a boat's six equipment slots, one per category, from the player's
// career (the current boat, or the first boat with its default equipment when the player owns none), and
// below them a scrolling strip of the items the player owns. A click lights a slot; the mouse drags an item
// from one slot onto another, where the slot menus' rule accepts or refuses it. Every drop is printed
// ("slots: ...").
class LabSlotsLayer : public VLLayer {
public:
    // Autoreleased, with the layer in it; null when the page cannot be built.
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;

    // Asked before both menus, without taking the touch from them: a drag starts once the finger has moved
    // off a slot holding an item.
    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;

private:
    // The slot holding an item under a point of the screen, in either menu.
    WKLSlot* slotAt(CGPoint point) const;
    void endDrag(CGPoint point, bool dropped);
    void show(const std::string& line);

    RefPtr<WKLSlotMenu> _boatSlots;
    RefPtr<WKLScrollingSlotMenu> _ownedSlots;
    RefPtr<DragAndDropInfos> _drag;
    WeakRef<WKLSlot> _pressed;
    CGPoint _pressPoint;
    RefPtr<VLLabelBMFont> _status;
};
