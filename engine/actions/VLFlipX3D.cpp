/*
 * Turns a picture over by moving the four corners of a 1 x 1 mesh; both flips share flipMesh and
 * differ only in the vertex member they pass as the axis. Each update starts from the original
 * corners, so a frame depends on t alone. The sized factories check the size before they build
 * anything.
 */
#include "engine/actions/VLFlipX3D.h"

#include "engine/core/base/VLException.h"
#include "engine/core/render/VLGrid3D.h"

#include <cmath>
#include <numbers>

namespace {

// Turns the 1 x 1 mesh over about the axis across `axis` (x: the vertical one). The corners of one side come
// forward, those of the other go back; which side moves forward depends on which way round the mesh is.
void flipMesh(VLGrid3D& grid, float t, float vlVertex3F::*axis) {
    const float angle = std::numbers::pi_v<float> * t;
    const float mz = std::sin(angle);
    // Half the angle takes m from 1 to 0 over the run, so each side travels the full extent once,
    // while mz rises and falls again to give the depth.
    const float m = std::cos(angle / 2);
    const float v0 = grid.originalVertex({1, 1}).*axis;
    const float v1 = grid.originalVertex({0, 0}).*axis;
    const float v = v0 > v1 ? v0 : v1;
    // Grid index of the side with the smaller coordinate, which is the one that comes forward.
    const float forwardSide = v0 > v1 ? 0 : 1;
    // For an extent of 400 at t = 0.5, m is about 0.707: diff is about 117 and diffZ is 100. The
    // low side then stands at 117 and the high side at 283; by t = 1 they have changed places.
    const float diff = v - v * m;
    const float diffZ = std::fabs(std::floor(v * mz / 4));
    const bool acrossX = axis == &vlVertex3F::x;
    auto corner = [acrossX](float side, float other) {
        return acrossX ? CGPoint{side, other} : CGPoint{other, side};
    };
    for (const float other : {0.0f, 1.0f}) {
        const CGPoint forward = corner(forwardSide, other);
        vlVertex3F moved = grid.originalVertex(forward);
        // Assigned, not added: the low side is taken to start at coordinate 0.
        moved.*axis = diff;
        moved.z += diffZ;
        grid.setVertex(forward, moved);
        const CGPoint back = corner(1 - forwardSide, other);
        moved = grid.originalVertex(back);
        moved.*axis -= diff;
        moved.z -= diffZ;
        grid.setVertex(back, moved);
    }
}

} // namespace

VLFlipX3D* VLFlipX3D::actionWithDuration(float duration) {
    return newAutoreleased<VLFlipX3D>(duration);
}

// flipMesh touches only grid points 0 and 1 in each direction, so a finer mesh would be left
// partly unturned.
void VLFlipX3D::checkSize(CGSize gridSize) {
    if (gridSize.width != 1 || gridSize.height != 1)
        throw VLException("FlipX3D", "Grid size must be (1,1)");
}

VLFlipX3D* VLFlipX3D::actionWithSize(CGSize gridSize, float duration) {
    checkSize(gridSize);
    return actionWithDuration(duration);
}

RefPtr<VLAction> VLFlipX3D::copy() const {
    return RefPtr<VLFlipX3D>::make(duration());
}

void VLFlipX3D::update(float t) {
    if (VLGrid3D* grid = targetGrid())
        flipMesh(*grid, t, &vlVertex3F::x);
}

VLFlipY3D* VLFlipY3D::actionWithDuration(float duration) {
    return newAutoreleased<VLFlipY3D>(duration);
}

VLFlipY3D* VLFlipY3D::actionWithSize(CGSize gridSize, float duration) {
    checkSize(gridSize);
    return actionWithDuration(duration);
}

RefPtr<VLAction> VLFlipY3D::copy() const {
    return RefPtr<VLFlipY3D>::make(duration());
}

void VLFlipY3D::update(float t) {
    if (VLGrid3D* grid = targetGrid())
        flipMesh(*grid, t, &vlVertex3F::y);
}
