/*
 * Turns progress into a camera eye position through spherical coordinates. The constructor turns
 * the angle deltas into radians once, the start does the same for the starting angles, and each
 * update mixes the two linearly, so a start must come before the first update. The centre offsets
 * that place the sphere are inherited from the base class.
 */
#include "engine/actions/VLOrbitCamera.h"

#include "engine/core/scene/VLCamera.h"
#include "engine/core/scene/VLNode.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float degreesToRadians = 0.017453292f;
constexpr float epsilon = 1.1920929e-7f;

} // namespace

VLOrbitCamera::VLOrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                             float angleX, float deltaAngleX)
    : VLActionCamera(duration), _radius(radius), _deltaRadius(deltaRadius), _angleZ(angleZ),
      _deltaAngleZ(deltaAngleZ), _angleX(angleX), _deltaAngleX(deltaAngleX),
      _radDeltaZ(deltaAngleZ * degreesToRadians), _radDeltaX(deltaAngleX * degreesToRadians) {}

VLOrbitCamera* VLOrbitCamera::actionWithDuration(float duration, float radius, float deltaRadius,
                                                 float angleZ, float deltaAngleZ, float angleX,
                                                 float deltaAngleX) {
    return newAutoreleased<VLOrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX,
                                          deltaAngleX);
}

// Built from the degree values, so the constructor works out the radian deltas again. The starting
// angles stay 0 until the copy is started.
RefPtr<VLAction> VLOrbitCamera::copy() const {
    return RefPtr<VLOrbitCamera>::make(duration(), _radius, _deltaRadius, _angleZ, _deltaAngleZ, _angleX,
                                       _deltaAngleX);
}

void VLOrbitCamera::startWithTarget(Ref* target) {
    VLActionCamera::startWithTarget(target);
    _radZ = _angleZ * degreesToRadians;
    _radX = _angleX * degreesToRadians;
}

void VLOrbitCamera::update(float t) {
    VLNode* node = targetNode();
    if (!node)
        return;
    // With radius 1 and delta 1, halfway through gives 1.5 default eye distances.
    const float r = (_radius + _deltaRadius * t) * VLCamera::getZEye();
    const float za = _radZ + _radDeltaZ * t;
    const float xa = _radX + _radDeltaX * t;
    // A zenith of 0 puts the eye straight along z, where the azimuth has no effect; zenith 90 with
    // azimuth 0 puts it along x.
    node->camera()->setEyeX(r * std::sin(za) * std::cos(xa) + _centerXOrig,
                            r * std::sin(za) * std::sin(xa) + _centerYOrig, r * std::cos(za) + _centerZOrig);
}

// The outputs are left untouched when there is no target. The arcsine covers only the half with x
// >= 0, so a negative x is mirrored through pi: an offset of (-1, 0, 0) gives azimuth pi, not 0.
void VLOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const {
    VLNode* node = targetNode();
    if (!node)
        return;
    float ex, ey, ez, cx, cy, cz;
    node->camera()->eyeX(&ex, &ey, &ez);
    node->camera()->centerX(&cx, &cy, &cz);
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // An eye on the z axis has no x-y length; dividing 0 by epsilon gives azimuth 0 instead of
    // NaN.
    if (s == 0)
        s = epsilon;
    if (r == 0)
        r = epsilon;
    *zenith = std::acos(z / r);
    *azimuth = x < 0 ? std::numbers::pi_v<float> - std::asin(y / s) : std::asin(y / s);
    *radius = r / VLCamera::getZEye();
}
