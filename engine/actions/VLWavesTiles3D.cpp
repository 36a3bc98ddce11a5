/*
 * Moves whole tiles in z, either in a wave that runs across the grid or in a checkerboard whose
 * two halves oppose each other.
 */
#include "engine/actions/VLWavesTiles3D.h"

#include "engine/core/render/VLTiledGrid3D.h"

#include <cmath>
#include <numbers>

VLWavesTiles3D* VLWavesTiles3D::actionWithDuration(float duration, CGSize gridSize, unsigned waves,
                                                   float amplitude) {
    return newAutoreleased<VLWavesTiles3D>(duration, gridSize, waves, amplitude);
}

RefPtr<VLAction> VLWavesTiles3D::copy() const {
    return RefPtr<VLWavesTiles3D>::make(duration(), gridSize(), _waves, _amplitude);
}

void VLWavesTiles3D::update(float t) {
    const float phase = std::numbers::pi_v<float> * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    moveTiles([&](vlQuad3& q, int, int) {
        // One corner, the bottom left, sets the height for all four, which keeps the tile flat;
        // the value replaces z rather than adding to it.
        const float z = std::sin(phase + (q.bl.y + q.bl.x) * 0.01f) * a;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
    });
}

VLJumpTiles3D* VLJumpTiles3D::actionWithDuration(float duration, CGSize gridSize, unsigned jumps,
                                                 float amplitude) {
    return newAutoreleased<VLJumpTiles3D>(duration, gridSize, jumps, amplitude);
}

RefPtr<VLAction> VLJumpTiles3D::copy() const {
    return RefPtr<VLJumpTiles3D>::make(duration(), gridSize(), _jumps, _amplitude);
}

void VLJumpTiles3D::update(float t) {
    const float a = _amplitude * _amplitudeRate;
    const float s1 = std::sin(std::numbers::pi_v<float> * t * float(_jumps) * 2) * a;
    // The added 1 is half a turn, so s2 mirrors s1: with one jump and t = 0.25, s1 is a and s2 is
    // -a.
    const float s2 = std::sin(std::numbers::pi_v<float> * (t * float(_jumps) * 2 + 1)) * a;
    moveTiles([&](vlQuad3& q, int i, int j) {
        // Tiles sharing an edge differ by one in i + j, so they take opposite lifts.
        const float lift = (i + j) % 2 == 0 ? s1 : s2;
        q.bl.z += lift, q.br.z += lift, q.tl.z += lift, q.tr.z += lift;
    });
}
