#pragma once

#include "engine/core/time/VLActionInterval.h"

// Wraps an interval action and reshapes its timeline: the progress it is given passes through a curve
// before it reaches the inner action. Start, stop and duration are the inner action's. The plain ease
// passes progress unchanged; the curves are its subclasses.
class VLActionEase : public VLActionInterval {
public:
    // The inner action is required.
    explicit VLActionEase(VLActionInterval* inner);
    // Null (and a log line) for a null action.
    [[nodiscard]] static VLActionEase* actionWithAction(VLActionInterval* inner);

    VLActionInterval* inner() const { return _inner.get(); }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void stop() override;
    void update(float t) override;
    // The same curve over the inner action's reverse; null when that has none.
    VLActionEase* reverse() const override;

protected:
    // A new ease of the receiver's class and parameters around the given action.
    virtual RefPtr<VLActionEase> withInner(VLActionInterval* inner) const;
    // An ease of the given class and parameters around the inner action's reverse, autoreleased.
    template <class Ease, class... Args>
    Ease* reversedAs(Args... args) const {
        VLActionInterval* innerReverse = _inner->reverse();
        return innerReverse ? newAutoreleased<Ease>(innerReverse, args...) : nullptr;
    }
    // Logs and answers false for a null inner action: the factories' guard.
    static bool canEase(const VLActionInterval* inner);

private:
    RefPtr<VLActionInterval> _inner;
};
