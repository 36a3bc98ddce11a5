#pragma once

#include "engine/actions/VLGridAction.h"

// Waves running through the picture in depth.
class VLWaves3D : public VLGrid3DAction {
public:
    VLWaves3D(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLGrid3DAction(duration, gridSize), _waves(waves), _amplitude(amplitude) {}
    static VLWaves3D* actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude);
    // Older name: grid and duration last.
    static VLWaves3D* actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, waves, amplitude);
    }

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) override { _amplitudeRate = rate; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    unsigned _waves;
    float _amplitude;
    float _amplitudeRate = 1;
};
