#pragma once

#include "engine/actions/VLGridAction.h"

// Shakes every point by a random offset within +-range each update (the process's rand()).
class VLShaky3D : public VLGrid3DAction {
public:
    VLShaky3D(float duration, CGSize gridSize, int range, bool shakeZ)
        : VLGrid3DAction(duration, gridSize), _randrange(range), _shakeZ(shakeZ) {}
    [[nodiscard]] static VLShaky3D* actionWithDuration(float duration, CGSize gridSize, int range,
                                                       bool shakeZ);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLShaky3D*
    actionWithRange(int range, bool shakeZ, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, range, shakeZ);
    }

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

private:
    int _randrange;
    bool _shakeZ;
};
