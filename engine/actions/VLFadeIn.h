#pragma once

#include "engine/core/time/VLActionInterval.h"

class VLRGBAProtocol;

// Fades a colour node in: opacity from 0 to 255. Targets without colour are left alone.
class VLFadeIn : public VLActionInterval {
public:
    explicit VLFadeIn(float duration) : VLActionInterval(duration) {}
    [[nodiscard]] static VLFadeIn* actionWithDuration(float duration);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLActionInterval* reverse() const override;

private:
    // Valid while target() is: both name the same object.
    VLRGBAProtocol* _rgba = nullptr;
};
