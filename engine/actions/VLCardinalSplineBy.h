#pragma once

#include "engine/actions/VLCardinalSplineTo.h"

// A cardinal spline whose control points are relative to the node's position at start.
class VLCardinalSplineBy : public VLCardinalSplineTo {
public:
    using VLCardinalSplineTo::VLCardinalSplineTo;
    // Null (and a log line) for a list of fewer than two points.
    [[nodiscard]] static VLCardinalSplineBy* actionWithDuration(float duration, VLPointArray* points,
                                                                float tension);

    CGPoint startPosition() const { return _startPosition; }

    void startWithTarget(Ref* target) override;
    // The same path run backwards from its end, as relative points again.
    VLCardinalSplineTo* reverse() const override;

protected:
    void updatePosition(CGPoint position) override;
    RefPtr<VLCardinalSplineTo> withPoints(VLPointArray* points) const override;

private:
    CGPoint _startPosition;
};
