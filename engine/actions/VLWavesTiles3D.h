/*
 * Defines two tile actions that change depth only, moving a tile's four corners together. Both add
 * a cycle count to the amplitude kept by the base template, and update works from t and these
 * values without storing anything in the action between calls.
 */
#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// Waves lifting whole tiles in depth.
class VLWavesTiles3D : public VLAmplitudeAction<VLTiledGrid3DAction> {
public:
    VLWavesTiles3D(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLAmplitudeAction<VLTiledGrid3DAction>(duration, gridSize, amplitude), _waves(waves) {}
    [[nodiscard]] static VLWavesTiles3D* actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                                            float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLWavesTiles3D*
    actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, waves, amplitude);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    // Whole cycles over the run, so at t = 1 the sine is back at its value for t = 0.
    unsigned _waves;
};

// Neighbouring tiles jumping in opposite phase.
class VLJumpTiles3D : public VLAmplitudeAction<VLTiledGrid3DAction> {
public:
    VLJumpTiles3D(float duration, CGSize gridSize, unsigned jumps, float amplitude)
        : VLAmplitudeAction<VLTiledGrid3DAction>(duration, gridSize, amplitude), _jumps(jumps) {}
    [[nodiscard]] static VLJumpTiles3D* actionWithDuration(float duration, CGSize gridSize, unsigned jumps,
                                                           float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLJumpTiles3D*
    actionWithJumps(unsigned jumps, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, jumps, amplitude);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    // Up-and-down cycles per run: with 2, a tile's lift crosses zero at t = 0.25, 0.5 and 0.75.
    unsigned _jumps;
};
