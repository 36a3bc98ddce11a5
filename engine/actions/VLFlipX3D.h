#pragma once

#include "engine/actions/VLGridAction.h"

// Turns the picture over about its vertical axis, on a 1 x 1 grid.
class VLFlipX3D : public VLGrid3DAction {
public:
    explicit VLFlipX3D(float duration) : VLGrid3DAction(duration, {1, 1}) {}
    [[nodiscard]] static VLFlipX3D* actionWithDuration(float duration);
    // Throws VLException "FlipX3D" for any size but 1 x 1.
    [[nodiscard]] static VLFlipX3D* actionWithSize(CGSize gridSize, float duration);

    RefPtr<VLAction> copy() const override;
    void update(float t) override;

protected:
    static void checkSize(CGSize gridSize);
};

// Turns the picture over about its horizontal axis.
class VLFlipY3D : public VLFlipX3D {
public:
    explicit VLFlipY3D(float duration) : VLFlipX3D(duration) {}
    [[nodiscard]] static VLFlipY3D* actionWithDuration(float duration);
    [[nodiscard]] static VLFlipY3D* actionWithSize(CGSize gridSize, float duration);

    RefPtr<VLAction> copy() const override;
    void update(float t) override;
};
