#pragma once

#include "engine/actions/VLGridAction.h"

// Rings spreading in depth from a point, fading out towards the radius.
class VLRipple3D : public VLGrid3DAction {
public:
    VLRipple3D(float duration, CGSize gridSize, CGPoint position, float radius, unsigned waves,
               float amplitude)
        : VLGrid3DAction(duration, gridSize), _position(position), _radius(radius), _waves(waves),
          _amplitude(amplitude) {}
    static VLRipple3D* actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                          unsigned waves, float amplitude);
    // Older name: grid and duration last.
    static VLRipple3D* actionWithPosition(CGPoint position, float radius, unsigned waves, float amplitude,
                                          CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, position, radius, waves, amplitude);
    }

    CGPoint position() const { return _position; }
    void setPosition(CGPoint position) { _position = position; }
    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) override { _amplitudeRate = rate; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    CGPoint _position;
    float _radius;
    unsigned _waves;
    float _amplitude;
    float _amplitudeRate = 1;
};
