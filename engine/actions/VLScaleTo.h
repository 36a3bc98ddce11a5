/*
 * Declares an absolute and a relative scale action over shared state. The relative one inherits
 * the update and overrides the start, so the deltas are the point where the two part ways.
 */
#pragma once

#include "engine/core/time/VLActionInterval.h"

// Scales a node to factors.
class VLScaleTo : public VLActionInterval {
public:
    VLScaleTo(float duration, float scale) : VLScaleTo(duration, scale, scale) {}
    VLScaleTo(float duration, float scaleX, float scaleY)
        : VLActionInterval(duration), _endScaleX(scaleX), _endScaleY(scaleY) {}
    [[nodiscard]] static VLScaleTo* actionWithDuration(float duration, float scale);
    [[nodiscard]] static VLScaleTo* actionWithDuration(float duration, float scaleX, float scaleY);

    // In a VLScaleBy, this and the y getter return the factor, not the final scale.
    float endScaleX() const { return _endScaleX; }
    float endScaleY() const { return _endScaleY; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

protected:
    float _startScaleX = 1, _startScaleY = 1;
    // Final scales in VLScaleTo, but multipliers in VLScaleBy, whose start and copy read them that
    // way.
    float _endScaleX, _endScaleY;
    // Total change over the run, set at each start; the shared update only scales it by progress.
    float _deltaX = 0, _deltaY = 0;
};

// Multiplies a node's scale by factors.
class VLScaleBy : public VLScaleTo {
public:
    using VLScaleTo::VLScaleTo;
    [[nodiscard]] static VLScaleBy* actionWithDuration(float duration, float scale);
    [[nodiscard]] static VLScaleBy* actionWithDuration(float duration, float scaleX, float scaleY);

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    VLScaleBy* reverse() const override;
};
