#pragma once

#include "engine/actions/VLPointArray.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/time/VLActionInterval.h"

// Moves a node along a cardinal spline through control points, each segment taking an equal share of the
// time; tension 0 gives a Catmull-Rom curve's shape at 0.5 and a straight polyline at 1. The point list is
// shared, not copied. An update that finds the node moved by others places it off the spline point by all
// such moves seen so far; an update that finds no such move places it on the spline point.
class VLCardinalSplineTo : public VLActionInterval {
public:
    // The list is required.
    VLCardinalSplineTo(float duration, VLPointArray* points, float tension);
    // Null (and a log line) for a list of fewer than two points: a spline needs a segment.
    [[nodiscard]] static VLCardinalSplineTo* actionWithDuration(float duration, VLPointArray* points,
                                                                float tension);

    VLPointArray* points() const { return _points.get(); }
    void setPoints(VLPointArray* points);
    float tension() const { return _tension; }
    float deltaT() const { return _deltaT; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLCardinalSplineTo* reverse() const override;

    // The spline point at progress t, before the moves by others and the relative start.
    CGPoint pointAt(float t) const;

protected:
    // Places the node at a spline point (plus the moves by others, on an update that sees one).
    virtual void updatePosition(CGPoint position);
    // A new action of the receiver's class with the same duration and tension on another list.
    virtual RefPtr<VLCardinalSplineTo> withPoints(VLPointArray* points) const;
    static bool hasSegment(const VLPointArray* points, const char* name);

    CGPoint _previousPosition;

private:
    RefPtr<VLPointArray> _points;
    float _deltaT = 1;
    float _tension;
    CGPoint _accumulatedDiff;
};
