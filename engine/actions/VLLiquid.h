#pragma once

#include "engine/actions/VLAmplitudeAction.h"

// A liquid wobble of the inner points; the border stays still.
class VLLiquid : public VLAmplitudeAction<VLGrid3DAction> {
public:
    VLLiquid(float duration, CGSize gridSize, unsigned waves, float amplitude)
        : VLAmplitudeAction<VLGrid3DAction>(duration, gridSize, amplitude), _waves(waves) {}
    [[nodiscard]] static VLLiquid* actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                                      float amplitude);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLLiquid*
    actionWithWaves(unsigned waves, float amplitude, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, waves, amplitude);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    unsigned _waves;
};
