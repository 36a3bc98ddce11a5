#pragma once

#include "engine/actions/VLGridAction.h"

// A liquid wobble of the inner points; the border stays still.
class VLLiquid : public VLGrid3DAction {
public:
    VLLiquid(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLGrid3DAction(duration, gridSize), _waves(waves), _amplitude(amplitude) {}
    static VLLiquid* actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude);
    // Older name: grid and duration last.
    static VLLiquid* actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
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
