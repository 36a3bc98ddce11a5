/*
 * Defines a grid action that sways vertices in the picture's plane, with the amplitude held by the
 * base template and the wave count and direction flags held here.
 */
#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// Flat waves: points sway sideways (vertical waves) and up and down (horizontal waves).
class VLWaves : public VLAmplitudeAction<VLGrid3DAction> {
public:
    // horizontal comes before vertical wherever the pair is passed; swapping the two bools would
    // still compile.
    VLWaves(float duration, CGSize gridSize, unsigned waves, float amplitude, bool horizontal, bool vertical)
        : VLAmplitudeAction<VLGrid3DAction>(duration, gridSize, amplitude), _waves(waves),
          _horizontal(horizontal), _vertical(vertical) {}
    [[nodiscard]] static VLWaves* actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                                     float amplitude, bool horizontal, bool vertical);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLWaves*
    actionWithWaves(unsigned waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize,
                    float duration) {
        return actionWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    // Being whole, it brings the phase at t = 1 to full turns, so the sine ends where it began.
    unsigned _waves;
    bool _horizontal;
    bool _vertical;
};
