#pragma once

#include "engine/actions/VLActionCamera.h"

// Moves a node's camera eye round the camera's centre on a sphere: from a radius and two angles (degrees,
// zenith from z, azimuth in the x-y plane) to those plus their deltas. The radius is in units of the
// default eye distance.
class VLOrbitCamera : public VLActionCamera {
public:
    VLOrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                  float angleX, float deltaAngleX);
    [[nodiscard]] static VLOrbitCamera* actionWithDuration(float duration, float radius, float deltaRadius,
                                                           float angleZ, float deltaAngleZ, float angleX,
                                                           float deltaAngleX);

    float radius() const { return _radius; }
    float deltaRadius() const { return _deltaRadius; }
    float angleZ() const { return _angleZ; }
    float deltaAngleZ() const { return _deltaAngleZ; }
    float angleX() const { return _angleX; }
    float deltaAngleX() const { return _deltaAngleX; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

    // Where the target's camera eye stands now, seen from its centre: radius (in units of the default eye
    // distance), zenith and azimuth (radians). The orbit itself always runs from the values it was built
    // with.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

private:
    float _radius, _deltaRadius;
    float _angleZ, _deltaAngleZ;
    float _angleX, _deltaAngleX;
    float _radZ = 0, _radDeltaZ;
    float _radX = 0, _radDeltaX;
};
