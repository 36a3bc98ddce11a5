#pragma once

#include "engine/actions/VLActionEase.h"

// Eases that first run a little backwards (or overshoot at the end) before they settle.

// t^2 (2.70158 t - 1.70158): below 0 early on.
class VLEaseBackIn : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseBackIn* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// Runs past 1 late on and comes back.
class VLEaseBackOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseBackOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;
    VLActionEase* reverse() const override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};

// Both, with a larger overshoot; its reverse is the same curve.
class VLEaseBackInOut : public VLActionEase {
public:
    using VLActionEase::VLActionEase;
    [[nodiscard]] static VLEaseBackInOut* actionWithAction(VLActionInterval* inner);
    void update(float t) override;

protected:
    RefPtr<VLActionEase> withInner(VLActionInterval* inner) const override;
};
