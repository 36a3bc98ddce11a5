/*
 * Declares a relative turn with separate x and y angles, which updates apply to start angles
 * recorded from the target.
 */
#pragma once

#include "engine/core/time/VLActionInterval.h"

// Turns a node by an angle (degrees) from wherever it stands, on both rotation axes.
class VLRotateBy : public VLActionInterval {
public:
    // One angle goes to both axes, turning the node as a whole.
    VLRotateBy(float duration, float angle) : VLRotateBy(duration, angle, angle) {}
    VLRotateBy(float duration, float angleX, float angleY)
        : VLActionInterval(duration), _angleX(angleX), _angleY(angleY) {}
    [[nodiscard]] static VLRotateBy* actionWithDuration(float duration, float angle);
    [[nodiscard]] static VLRotateBy* actionWithDuration(float duration, float angleX, float angleY);

    float angleX() const { return _angleX; }
    float angleY() const { return _angleY; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;
    VLRotateBy* reverse() const override;

private:
    // The first of each pair is the distance to turn and is kept across runs; the second is read
    // again at each start.
    float _angleX, _startAngleX = 0;
    float _angleY, _startAngleY = 0;
};
