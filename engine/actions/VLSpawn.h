#pragma once

#include "engine/core/time/VLActionInterval.h"

#include <initializer_list>

class VLArray;

// Actions side by side, all with the same progress. The shorter of a pair is padded with a pause so that
// both last equally: it finishes at its own end and holds its end state while the other runs on. Longer
// lists are left-nested pairs.
class VLSpawn : public VLActionInterval {
public:
    // Both actions are required.
    VLSpawn(VLFiniteTimeAction* one, VLFiniteTimeAction* two);
    // Null (and a log line) when either is null.
    [[nodiscard]] static VLSpawn* actionOne(VLFiniteTimeAction* one, VLFiniteTimeAction* two);
    // As VLSequence::actions and VLSequence::actionWithArray.
    [[nodiscard]] static VLFiniteTimeAction* actions(std::initializer_list<VLFiniteTimeAction*> actions);
    [[nodiscard]] static VLFiniteTimeAction* actionWithArray(const VLArray* actions);

    // After padding.
    VLFiniteTimeAction* one() const { return _one.get(); }
    VLFiniteTimeAction* two() const { return _two.get(); }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    // Null when either part has no reverse.
    VLSpawn* reverse() const override;

    // ---- Older names, kept as forwarders
    [[nodiscard, deprecated("use actionWithArray")]] static VLFiniteTimeAction*
    actionsWithArray(const VLArray* actions) {
        return actionWithArray(actions);
    }

private:
    RefPtr<VLFiniteTimeAction> _one;
    RefPtr<VLFiniteTimeAction> _two;
};
