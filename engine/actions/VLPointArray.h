#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <vector>

// The ordered, growable list of control points that spline actions run through. Reads by index are
// clamped into the list (before the start reads the first point, past the end the last), so a spline's
// ends repeat their end points; an empty list reads as the origin. Changes at an index outside the list
// do nothing.
class VLPointArray : public Ref {
public:
    explicit VLPointArray(std::size_t capacity = 50) { _controlPoints.reserve(capacity); }
    [[nodiscard]] static VLPointArray* arrayWithCapacity(std::size_t capacity);

    const std::vector<CGPoint>& controlPoints() const { return _controlPoints; }
    void setControlPoints(std::vector<CGPoint> points) { _controlPoints = std::move(points); }

    void addControlPoint(CGPoint point) { _controlPoints.push_back(point); }
    // Inserts before the index; an index up to the count is valid.
    void insertControlPoint(CGPoint point, std::size_t index);
    CGPoint getControlPointAtIndex(long index) const;
    void replaceControlPoint(CGPoint point, std::size_t index);
    void removeControlPointAtIndex(std::size_t index);
    std::size_t count() const { return _controlPoints.size(); }

    // The points in reverse order, autoreleased.
    VLPointArray* reverse() const;
    void reverseInline();
    RefPtr<VLPointArray> copy() const;

private:
    std::vector<CGPoint> _controlPoints;
};
