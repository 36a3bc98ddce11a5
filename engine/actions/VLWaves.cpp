/*
 * Shifts grid vertices in x, y or both by a sine of time and position, scaled by the current
 * amplitude.
 */
#include "engine/actions/VLWaves.h"

#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLWaves* VLWaves::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude,
                                     bool horizontal, bool vertical) {
    return newAutoreleased<VLWaves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

RefPtr<VLAction> VLWaves::copy() const {
    return RefPtr<VLWaves>::make(duration(), gridSize(), _waves, _amplitude, _horizontal, _vertical);
}

void VLWaves::update(float t) {
    constexpr float pi = 3.14159265358979f;
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    moveVertices([&](vlVertex3F& v, int, int) {
        if (_vertical)
            v.x += std::sin(phase + v.y * 0.01f) * a;
        // Order matters when both flags are set: this sine reads the v.x that the vertical wave
        // has already moved.
        if (_horizontal)
            v.y += std::sin(phase + v.x * 0.01f) * a;
    });
}
