#pragma once

#include "engine/actions/VLGridAction.h"

// Waves lifting whole tiles in depth.
class VLWavesTiles3D : public VLTiledGrid3DAction {
public:
    VLWavesTiles3D(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLTiledGrid3DAction(duration, gridSize), _waves(waves), _amplitude(amplitude) {}
    static VLWavesTiles3D* actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                              float amplitude);
    // Older name: grid and duration last.
    static VLWavesTiles3D* actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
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

// Neighbouring tiles jumping in opposite phase.
class VLJumpTiles3D : public VLTiledGrid3DAction {
public:
    VLJumpTiles3D(float duration, CGSize gridSize, unsigned jumps, float amplitude)
        : VLTiledGrid3DAction(duration, gridSize), _jumps(jumps), _amplitude(amplitude) {}
    static VLJumpTiles3D* actionWithDuration(float duration, CGSize gridSize, unsigned jumps,
                                             float amplitude);
    // Older name: grid and duration last.
    static VLJumpTiles3D* actionWithJumps(unsigned jumps, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, jumps, amplitude);
    }

    float amplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float amplitudeRate() const { return _amplitudeRate; }
    void setAmplitudeRate(float rate) override { _amplitudeRate = rate; }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    unsigned _jumps;
    float _amplitude;
    float _amplitudeRate = 1;
};
