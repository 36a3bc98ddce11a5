/*
 * Declares one mandatory callback per touch phase, so that a sender of touches needs to know
 * nothing else about the receiver.
 */
#pragma once

#include "engine/core/input/VLTouch.h"

class VLEvent;

// How the view hands the platform's touch events on.
class VLTouchDelegate {
public:
    virtual void touchesBegan(const VLTouchSet& touches, VLEvent* event) = 0;
    virtual void touchesMoved(const VLTouchSet& touches, VLEvent* event) = 0;
    virtual void touchesEnded(const VLTouchSet& touches, VLEvent* event) = 0;
    virtual void touchesCancelled(const VLTouchSet& touches, VLEvent* event) = 0;

protected:
    VLTouchDelegate() = default;
    // Protected, so nobody can delete a receiver through this interface.
    ~VLTouchDelegate() = default;
};
