#pragma once

#include "engine/core/time/VLActionInterval.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VLArray;

// Shared by the composite actions: typed copies of the actions they hold, and the hand-over of a fresh
// object to the autorelease pool that factories and reverses answer with.

// A copy typed as a finite-time action. Every finite-time action copies as one; a class that fails to
// (a direct subclass without its own copy) is replaced by a pause of the same length, with a log line,
// so that a composite copy never holds a null part.
RefPtr<VLFiniteTimeAction> vlCopyFiniteTimeAction(const VLFiniteTimeAction* action);
RefPtr<VLActionInterval> vlCopyIntervalAction(const VLActionInterval* action);

// The parts of a composite made from an array: its finite-time actions in order, anything else standing as
// a null (which ends the parts); none for a null array.
std::vector<VLFiniteTimeAction*> vlFiniteTimeActions(const VLArray* actions);

// The actions folded from the left into pairs made by `pair` (a sequence's or a spawn's two-action
// factory), up to the first null: a lone action stands for itself, no action is null.
template <class Range, class Pair>
VLFiniteTimeAction* vlPairUp(const Range& actions, Pair pair) {
    VLFiniteTimeAction* result = nullptr;
    for (VLFiniteTimeAction* action : actions) {
        if (!action)
            break;
        result = result ? pair(result, action) : action;
    }
    return result;
}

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
