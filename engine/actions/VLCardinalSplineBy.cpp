/*
 * Runs the spline of its base class with points taken as offsets from where the node stood at
 * start. Copies and reverses go through withPoints, which keeps the relative class.
 */
#include "engine/actions/VLCardinalSplineBy.h"

#include "engine/actions/VLActionCopy.h"
#include "engine/actions/VLPointArray.h"
#include "engine/core/scene/VLNode.h"

VLCardinalSplineBy* VLCardinalSplineBy::actionWithDuration(float duration, VLPointArray* points,
                                                           float tension) {
    return hasSegment(points, "VLCardinalSplineBy")
               ? newAutoreleased<VLCardinalSplineBy>(duration, points, tension)
               : nullptr;
}

RefPtr<VLCardinalSplineTo> VLCardinalSplineBy::withPoints(VLPointArray* points) const {
    return RefPtr<VLCardinalSplineBy>::make(duration(), points, tension());
}

void VLCardinalSplineBy::startWithTarget(Ref* target) {
    VLCardinalSplineTo::startWithTarget(target);
    if (VLNode* node = targetNode())
        _startPosition = node->position();
}

// The start is added before the base call, so the base remembers the node's real position and can
// compare it on the next update to detect moves by others.
void VLCardinalSplineBy::updatePosition(CGPoint position) {
    VLCardinalSplineTo::updatePosition(position + _startPosition);
}

VLCardinalSplineTo* VLCardinalSplineBy::reverse() const {
    // An empty list has no first point to read below.
    if (!points() || points()->count() == 0)
        return nullptr;
    // Steps between the points, walked backwards from the end.
    const std::vector<CGPoint>& given = points()->controlPoints();
    std::vector<CGPoint> steps(given.size());
    steps[0] = given[0];
    for (std::size_t i = 1; i < given.size(); ++i)
        steps[i] = given[i] - given[i - 1];
    // Points (0,0), (10,0), (10,5) give steps (0,0), (10,0), (0,5) and reverse to (0,0), (0,-5),
    // (-10,-5).
    std::vector<CGPoint> reversed(given.size());
    reversed[0] = -steps[0];
    for (std::size_t i = 1; i < given.size(); ++i)
        reversed[i] = reversed[i - 1] - steps[given.size() - i];
    auto list = RefPtr<VLPointArray>::make(given.size());
    list->setControlPoints(std::move(reversed));
    return vlAutorelease(withPoints(list.get()));
}
