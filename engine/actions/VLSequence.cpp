/*
 * Runs two actions one after the other on a single progress scale, split in proportion to their
 * durations. Each update picks the part that progress falls in, finishes or undoes the other if
 * needed, and rescales progress for the chosen one. The index of the last part run decides what
 * has to be started or stopped, so at most one part is running between updates.
 */
#include "engine/actions/VLSequence.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/core/base/VLArray.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <vector>

VLSequence::VLSequence(VLFiniteTimeAction* one, VLFiniteTimeAction* two)
    : VLActionInterval(one->duration() + two->duration()), _actions{one, two} {}

VLSequence* VLSequence::actionOne(VLFiniteTimeAction* one, VLFiniteTimeAction* two) {
    if (!one || !two) {
        platform::Log::warning("VLSequence: a sequence needs two actions");
        return nullptr;
    }
    return newAutoreleased<VLSequence>(one, two);
}

VLFiniteTimeAction* VLSequence::actions(std::initializer_list<VLFiniteTimeAction*> actions) {
    // Longer lists use actionOne as the pairing function, as a sequence itself holds just two
    // actions.
    return vlPairUp(actions, &VLSequence::actionOne);
}

VLFiniteTimeAction* VLSequence::actionWithArray(const VLArray* actions) {
    return vlPairUp(vlFiniteTimeActions(actions), &VLSequence::actionOne);
}

RefPtr<VLAction> VLSequence::copy() const {
    return RefPtr<VLSequence>::make(vlCopyFiniteTimeAction(first()).get(),
                                    vlCopyFiniteTimeAction(second()).get());
}

void VLSequence::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    // Parts of 1 s and 3 s split at 0.25. The minimum keeps two actions of no duration from
    // dividing by zero.
    _split = first()->duration() / std::max(duration(), MinimumDuration);
    // -1 means that neither part has run since this start.
    _last = -1;
}

void VLSequence::stop() {
    // Only the last part run can still be running; the other was stopped at the switch or never
    // started.
    if (_last != -1)
        _actions[_last]->stop();
    VLActionInterval::stop();
}

void VLSequence::update(float t) {
    int found;
    float newT;
    // Progress can also fall, as when VLReverseTime drives the sequence, so the second part may
    // have run before the first is entered again.
    if (t < _split) {
        found = 0;
        newT = _split != 0 ? t / _split : 1;
        if (_last == 1) {
            // Backwards into the first half: undo the second part.
            second()->update(0);
            second()->stop();
        }
    } else {
        found = 1;
        // With a split of 0.25, progress 0.625 is 0.5 of the second part. A split of 1 means the
        // second part takes no time, so it goes straight to its end instead of dividing by zero.
        newT = _split == 1 ? 1 : (t - _split) / (1 - _split);
        if (_last == -1) {
            // The first part was jumped over: it still runs, all at once.
            first()->startWithTarget(target());
            first()->update(1);
            first()->stop();
        } else if (_last == 0) {
            first()->update(1);
            first()->stop();
        }
    }
    VLFiniteTimeAction* action = _actions[found].get();
    if (found == _last && action->isDone())
        return;
    // A part is started only on entry; starting it on each frame would reset its progress.
    if (found != _last)
        action->startWithTarget(target());
    action->update(newT);
    _last = found;
}

VLSequence* VLSequence::reverse() const {
    // The order swaps as well: A then B becomes B reversed, then A reversed. If either has no
    // reverse, the result is null.
    VLFiniteTimeAction* secondReverse = second()->reverse();
    VLFiniteTimeAction* firstReverse = first()->reverse();
    if (!secondReverse || !firstReverse)
        return nullptr;
    return newAutoreleased<VLSequence>(secondReverse, firstReverse);
}
