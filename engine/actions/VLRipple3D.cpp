/*
 * Displaces grid vertices in depth by a sine wave that depends on time and on distance from a
 * point. Each update works out phase and strength once, then applies them vertex by vertex.
 */
#include "engine/actions/VLRipple3D.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLRipple3D* VLRipple3D::actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius,
                                           unsigned waves, float amplitude) {
    return newAutoreleased<VLRipple3D>(duration, gridSize, position, radius, waves, amplitude);
}

RefPtr<VLAction> VLRipple3D::copy() const {
    return RefPtr<VLRipple3D>::make(duration(), gridSize(), _position, _radius, _waves, _amplitude);
}

void VLRipple3D::update(float t) {
    constexpr float pi = 3.14159265358979f;
    // Three waves make three full sine cycles, 6 pi, over the action.
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    moveVertices([&](vlVertex3F& v, int, int) {
        const float d = vlPointLength(_position - CGPoint{v.x, v.y});
        // The strict test also keeps a radius of 0 from being divided by.
        if (d < _radius) {
            const float e = _radius - d;
            // Squared falloff: halfway out, a quarter of the strength is left.
            const float rate = std::pow(e / _radius, 2.0f);
            v.z += std::sin(phase + e * 0.1f) * a * rate;
        }
    });
}
