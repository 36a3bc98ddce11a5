#pragma once

#include "engine/core/time/VLActionInterval.h"
#include "platform/RefPtr.h"

// Shared by the composite actions: typed copies of the actions they hold, and the hand-over of a fresh
// object to the autorelease pool that factories and reverses answer with.

// A copy typed as a finite-time action. Every finite-time action copies as one; a class that fails to
// (a direct subclass without its own copy) is replaced by a pause of the same length, with a log line,
// so that a composite copy never holds a null part.
RefPtr<VLFiniteTimeAction> vlCopyFiniteTimeAction(const VLFiniteTimeAction* action);
RefPtr<VLActionInterval> vlCopyIntervalAction(const VLActionInterval* action);

// Hands the one reference of a fresh object to the current autorelease pool; null stays null.
template <class T>
T* vlAutorelease(RefPtr<T> object) {
    T* raw = object.get();
    if (raw) {
        raw->retain();
        raw->autorelease();
    }
    return raw;
}
