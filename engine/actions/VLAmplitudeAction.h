#pragma once

#include "engine/actions/VLGridAction.h"

// A grid effect with a strength: the amplitude it was made with, scaled by the rate that the amplitude
// wrappers drive. One place for what every such effect carries, on either kind of mesh.
template <class GridAction>
class VLAmplitudeAction : public GridAction {
public:
    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) override { _amplitudeRate = rate; }
    float getAmplitudeRate() const override { return _amplitudeRate; }

protected:
    VLAmplitudeAction(float duration, CGSize gridSize, float amplitude)
        : GridAction(duration, gridSize), _amplitude(amplitude) {}

    float _amplitude;
    float _amplitudeRate = 1;
};
