/*
 * Defines a grid action whose waves move vertices in z only; the base template supplies the
 * amplitude that update scales by its rate.
 */
#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// Waves running through the picture in depth.
class VLWaves3D : public VLAmplitudeAction<VLGrid3DAction> {
public:
    VLWaves3D(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLAmplitudeAction<VLGrid3DAction>(duration, gridSize, amplitude), _waves(waves) {}
    [[nodiscard]] static VLWaves3D* actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                                       float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLWaves3D*
    actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
        // The arguments are reordered here, so both factories build through the same path.
        return actionWithDuration(duration, gridSize, waves, amplitude);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    // Full sine cycles per run: 3 takes the phase from 0 to 6 pi.
    unsigned _waves;
};
