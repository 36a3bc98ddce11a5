#pragma once

#include "engine/actions/VLGridAction.h"

// Flat waves: points sway sideways (vertical waves) and up and down (horizontal waves).
class VLWaves : public VLGrid3DAction {
public:
    VLWaves(float duration, CGSize gridSize, unsigned waves, float amplitude, bool horizontal, bool vertical)
        : VLGrid3DAction(duration, gridSize), _waves(waves), _amplitude(amplitude), _horizontal(horizontal),
          _vertical(vertical) {}
    static VLWaves* actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude,
                                       bool horizontal, bool vertical);
    // Older name: grid and duration last.
    static VLWaves* actionWithWaves(unsigned waves, float amplitude, bool horizontal, bool vertical,
                                    CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical);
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
    bool _horizontal;
    bool _vertical;
};
