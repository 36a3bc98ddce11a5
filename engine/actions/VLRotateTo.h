/*
 * Declares a turn to absolute angles. Only the destinations are given; start and difference are
 * worked out per axis at each start and then drive the updates.
 */
#pragma once

#include "engine/core/time/VLActionInterval.h"

// Turns a node to an angle (degrees) the shorter way round, on both rotation axes.
class VLRotateTo : public VLActionInterval {
public:
    VLRotateTo(float duration, float angle) : VLRotateTo(duration, angle, angle) {}
    VLRotateTo(float duration, float angleX, float angleY)
        : VLActionInterval(duration), _dstAngleX(angleX), _dstAngleY(angleY) {}
    [[nodiscard]] static VLRotateTo* actionWithDuration(float duration, float angle);
    [[nodiscard]] static VLRotateTo* actionWithDuration(float duration, float angleX, float angleY);

    // The start and difference getters return 0 until the action has started on a node, then the
    // values of the last start.
    float startAngleX() const { return _startAngleX; }
    float diffAngleX() const { return _diffAngleX; }
    float startAngleY() const { return _startAngleY; }
    float diffAngleY() const { return _diffAngleY; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

private:
    float _dstAngleX, _startAngleX = 0, _diffAngleX = 0;
    float _dstAngleY, _startAngleY = 0, _diffAngleY = 0;
};
