/*
 * Jitters the vertices of a 3D grid: each update hands moveVertices a callback that adds fresh
 * random offsets, whatever the progress is.
 */
#include "engine/actions/VLShaky3D.h"

#include "engine/core/render/VLGrid3D.h"

#include <cstdlib>

VLShaky3D* VLShaky3D::actionWithDuration(float duration, CGSize gridSize, int range, bool shakeZ) {
    return newAutoreleased<VLShaky3D>(duration, gridSize, range, shakeZ);
}

RefPtr<VLAction> VLShaky3D::copy() const {
    return RefPtr<VLShaky3D>::make(duration(), gridSize(), _randrange, _shakeZ);
}

void VLShaky3D::update(float) {
    // A range of 0 or less shakes nothing rather than dividing by zero.
    const int range = _randrange;
    // The upper bound is left out: a range of 5 gives whole offsets from -5 to 4.
    auto r = [range]() { return range > 0 ? float(std::rand() % (range * 2) - range) : 0.0f; };
    moveVertices([&](vlVertex3F& v, int, int) {
        v.x += r();
        v.y += r();
        if (_shakeZ)
            v.z += r();
    });
}
