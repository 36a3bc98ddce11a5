/*
 * Offsets grid vertices in depth by a travelling sine, leaving x and y alone.
 */
#include "engine/actions/VLWaves3D.h"

#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLWaves3D* VLWaves3D::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude) {
    return newAutoreleased<VLWaves3D>(duration, gridSize, waves, amplitude);
}

RefPtr<VLAction> VLWaves3D::copy() const {
    return RefPtr<VLWaves3D>::make(duration(), gridSize(), _waves, _amplitude);
}

void VLWaves3D::update(float t) {
    constexpr float pi = 3.14159265358979f;
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    // The phase depends on x + y, so points with the same sum move together: (100, 0) and (0, 100)
    // both add 1 radian.
    moveVertices([&](vlVertex3F& v, int, int) { v.z += std::sin(phase + (v.y + v.x) * 0.01f) * a; });
}
