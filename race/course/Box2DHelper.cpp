/*
 * Multiplies the 32 points of a metre by the screen's content scale.
 */
#include "race/course/Box2DHelper.h"

#include "engine/core/scene/VLContentScale.h"

float Box2DHelper::pixelsPerMeter() {
    return pointsPerMeter() * vlContentScaleFactor();
}
