#pragma once

#include "engine/actions/VLGridAction.h"

// A lens bulging the picture around a point. Computed once, and again only after the position changes.
class VLLens3D : public VLGrid3DAction {
public:
    VLLens3D(float duration, CGSize gridSize, CGPoint position, float radius);
    [[nodiscard]] static VLLens3D* actionWithDuration(float duration, CGSize gridSize, CGPoint position,
                                                      float radius);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLLens3D*
    actionWithPosition(CGPoint position, float radius, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, position, radius);
    }

    CGPoint position() const { return _position; }
    // Marks the lens for recomputation only when the point differs.
    void setPosition(CGPoint position);
    float lensEffect() const { return _lensEffect; }
    void setLensEffect(float effect) { _lensEffect = effect; }
    bool dirty() const { return _dirty; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position{-1, -1};
    float _radius;
    float _lensEffect = 0.7f;
    bool _dirty = true;
};
