#pragma once

#include "engine/core/input/VLTouch.h"

class VLEvent;

// A delegate that receives whole sets of touches, those that no swallowing handler took.
class VLTouchAllAtOnceDelegate {
public:
    virtual void vlTouchesBegan(const VLTouchSet& touches, VLEvent* event) { (void)touches, (void)event; }
    virtual void vlTouchesMoved(const VLTouchSet& touches, VLEvent* event) { (void)touches, (void)event; }
    virtual void vlTouchesEnded(const VLTouchSet& touches, VLEvent* event) { (void)touches, (void)event; }
    virtual void vlTouchesCancelled(const VLTouchSet& touches, VLEvent* event) { (void)touches, (void)event; }
    // The phases this delegate answers (bits of vlTouchPhaseBit).
    virtual unsigned touchPhases() const { return VLTouchAllPhases; }

protected:
    VLTouchAllAtOnceDelegate() = default;
    ~VLTouchAllAtOnceDelegate() = default;
};
