#pragma once

#include "engine/actions/VLGridAction.h"

// Curls the picture away from its right-hand edge like a page about a cone whose apex sinks over time.
class VLPageTurn3D : public VLGrid3DAction {
public:
    using VLGrid3DAction::VLGrid3DAction;
    [[nodiscard]] static VLPageTurn3D* actionWithDuration(float duration, CGSize gridSize);

    RefPtr<VLAction> copy() const override;
    void update(float t) override;
};
