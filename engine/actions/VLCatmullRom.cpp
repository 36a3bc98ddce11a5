/*
 * Builds splines from a duration and a point list. The factories check the list before
 * constructing, and withPoints makes the same class again with other points and the current
 * duration.
 */
#include "engine/actions/VLCatmullRom.h"

VLCatmullRomTo* VLCatmullRomTo::actionWithDuration(float duration, VLPointArray* points) {
    return hasSegment(points, "VLCatmullRomTo") ? newAutoreleased<VLCatmullRomTo>(duration, points) : nullptr;
}

// Returning this class keeps the tension at 0.5, which its constructor fixes.
RefPtr<VLCardinalSplineTo> VLCatmullRomTo::withPoints(VLPointArray* points) const {
    return RefPtr<VLCatmullRomTo>::make(duration(), points);
}

VLCatmullRomBy* VLCatmullRomBy::actionWithDuration(float duration, VLPointArray* points) {
    return hasSegment(points, "VLCatmullRomBy") ? newAutoreleased<VLCatmullRomBy>(duration, points) : nullptr;
}

RefPtr<VLCardinalSplineTo> VLCatmullRomBy::withPoints(VLPointArray* points) const {
    return RefPtr<VLCatmullRomBy>::make(duration(), points);
}
