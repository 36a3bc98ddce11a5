#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <initializer_list>

class VLArray;

// One action after the other. Longer timelines are left-nested pairs: (((a, b), c), d). Each part is started
// when the timeline reaches it and finished with a last update of 1 before the next one starts, also when
// a long frame jumps over it; a timeline that runs backwards (a reversing wrapper, an overshooting ease)
// undoes the second part and starts the first again.
class VLSequence : public VLActionInterval {
public:
    // Both actions are required.
    VLSequence(VLFiniteTimeAction* one, VLFiniteTimeAction* two);
    // Null (and a log line) when either is null.
    [[nodiscard]] static VLSequence* actionOne(VLFiniteTimeAction* one, VLFiniteTimeAction* two);
    // The actions chained in order; a single action comes back unchanged, an empty list or a null first
    // action gives null. A null further on ends the list, as the terminator of the list form did.
    [[nodiscard]] static VLFiniteTimeAction* actions(std::initializer_list<VLFiniteTimeAction*> actions);
    // The same over an array of finite-time actions; other objects end the list like a null.
    [[nodiscard]] static VLFiniteTimeAction* actionWithArray(const VLArray* actions);

    VLFiniteTimeAction* first() const { return _actions[0].get(); }
    VLFiniteTimeAction* second() const { return _actions[1].get(); }
    float split() const { return _split; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    // Null when either part has no reverse.
    VLSequence* reverse() const override;

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use actionWithArray")]] static VLFiniteTimeAction*
    actionsWithArray(const VLArray* actions) {
        return actionWithArray(actions);
    }

private:
    RefPtr<VLFiniteTimeAction> _actions[2];
    float _split = 0;
    int _last = -1;
};
