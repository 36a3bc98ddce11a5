#pragma once

#include "engine/actions/VLCardinalSplineBy.h"

// Cardinal splines of tension 0.5, through absolute points.
class VLCatmullRomTo : public VLCardinalSplineTo {
public:
    VLCatmullRomTo(float duration, VLPointArray* points) : VLCardinalSplineTo(duration, points, 0.5f) {}
    // Null (and a log line) for a list of fewer than two points.
    [[nodiscard]] static VLCatmullRomTo* actionWithDuration(float duration, VLPointArray* points);

protected:
    RefPtr<VLCardinalSplineTo> withPoints(VLPointArray* points) const override;
};

// Cardinal splines of tension 0.5, through points relative to the node's start.
class VLCatmullRomBy : public VLCardinalSplineBy {
public:
    VLCatmullRomBy(float duration, VLPointArray* points) : VLCardinalSplineBy(duration, points, 0.5f) {}
    // Null (and a log line) for a list of fewer than two points.
    [[nodiscard]] static VLCatmullRomBy* actionWithDuration(float duration, VLPointArray* points);

protected:
    RefPtr<VLCardinalSplineTo> withPoints(VLPointArray* points) const override;
};
