#pragma once

#include "engine/core/input/VLTouch.h"

class VLEvent;

// A delegate that sees one touch at a time: it claims a touch by answering true when it begins, and then
// receives that touch's later phases. Implemented by reference-counted classes (layers, menus).
class VLTouchOneByOneDelegate {
public:
    virtual bool vlTouchBegan(VLTouch* touch, VLEvent* event) = 0;
    virtual void vlTouchMoved(VLTouch* touch, VLEvent* event) { (void)touch, (void)event; }
    virtual void vlTouchEnded(VLTouch* touch, VLEvent* event) { (void)touch, (void)event; }
    virtual void vlTouchCancelled(VLTouch* touch, VLEvent* event) { (void)touch, (void)event; }
    // The phases this delegate answers (bits of vlTouchPhaseBit); the beginning is always asked.
    virtual unsigned touchPhases() const { return VLTouchAllPhases; }

protected:
    VLTouchOneByOneDelegate() = default;
    ~VLTouchOneByOneDelegate() = default;
};
