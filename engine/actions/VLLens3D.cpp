/*
 * Raises the mesh points within a radius of a centre, higher the nearer they are. The work is done
 * on the first update that finds a grid and repeated only when setPosition has set _dirty again;
 * moveVertices starts from the original points, so a new lens replaces the old one.
 */
#include "engine/actions/VLLens3D.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLLens3D::VLLens3D(float duration, CGSize gridSize, CGPoint position, float radius)
    : VLGrid3DAction(duration, gridSize), _radius(radius) {
    setPosition(position);
}

VLLens3D* VLLens3D::actionWithDuration(float duration, CGSize gridSize, CGPoint position, float radius) {
    return newAutoreleased<VLLens3D>(duration, gridSize, position, radius);
}

RefPtr<VLAction> VLLens3D::copy() const {
    return RefPtr<VLLens3D>::make(duration(), gridSize(), _position, _radius);
}

void VLLens3D::setPosition(CGPoint position) {
    if (position == _position)
        return;
    _position = position;
    _dirty = true;
}

void VLLens3D::update(float) {
    // Without a grid _dirty stays set, so the lens is still computed once there is one.
    if (!_dirty || !targetGrid())
        return;
    moveVertices([&](vlVertex3F& v, int, int) {
        const CGPoint toCentre = _position - CGPoint{v.x, v.y};
        const float d = vlPointLength(toCentre);
        if (d < _radius) {
            float pre = (_radius - d) / _radius;
            if (pre == 0)
                pre = 0.001f;
            const float l = std::log(pre) * _lensEffect;
            // This equals _radius * pre^_lensEffect. With radius 100, distance 50 and effect 0.7,
            // newR is about 61.6 and the point rises by about 43.
            const float newR = std::exp(l) * _radius;
            // A point exactly at the centre has no direction to normalise and keeps its height.
            if (d > 0) {
                const CGPoint n = vlPointNormalize(toCentre);
                v.z += vlPointLength(n * newR) * _lensEffect;
            }
        }
    });
    _dirty = false;
}
