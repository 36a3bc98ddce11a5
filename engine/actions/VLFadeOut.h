#pragma once

#include "engine/core/time/VLActionInterval.h"

class VLRGBAProtocol;

// Fades a colour node out: opacity from 255 to 0. Targets without colour are left alone.
class VLFadeOut : public VLActionInterval {
public:
    explicit VLFadeOut(float duration) : VLActionInterval(duration) {}
    [[nodiscard]] static VLFadeOut* actionWithDuration(float duration);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLActionInterval* reverse() const override;

private:
    // Valid while target() is: both name the same object.
    VLRGBAProtocol* _rgba = nullptr;
};
