/*
 * Shifts each inner mesh point along x and y by sines of its own coordinates, with a phase that
 * advances one full turn per wave.
 */
#include "engine/actions/VLLiquid.h"

#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLLiquid* VLLiquid::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude) {
    return newAutoreleased<VLLiquid>(duration, gridSize, waves, amplitude);
}

RefPtr<VLAction> VLLiquid::copy() const {
    return RefPtr<VLLiquid>::make(duration(), gridSize(), _waves, _amplitude);
}

void VLLiquid::update(float t) {
    constexpr float pi = 3.14159265358979f;
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    // The inset of 1 skips the outer ring: on a 10 x 10 grid only points 1 to 9 move, by at most a
    // per axis.
    moveVertices(
        [&](vlVertex3F& v, int, int) {
            v.x += std::sin(phase + v.x * 0.01f) * a;
            v.y += std::sin(phase + v.y * 0.01f) * a;
        },
        1);
}
