#include "engine/actions/VLWaves3D.h"

#include "engine/core/VLGrid3D.h"

#include <cmath>

VLWaves3D* VLWaves3D::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude) {
    return newAutoreleased<VLWaves3D>(duration, gridSize, waves, amplitude);
}

RefPtr<VLAction> VLWaves3D::copy() const {
    return RefPtr<VLWaves3D>::make(duration(), gridSize(), _waves, _amplitude);
}

void VLWaves3D::update(float t) {
    VLGrid3D* grid = targetGrid();
    if (!grid)
        return;
    constexpr float pi = 3.14159265358979f;
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    const int w = int(gridSize().width), h = int(gridSize().height);
    for (int i = 0; i <= w; ++i)
        for (int j = 0; j <= h; ++j) {
            const CGPoint p{float(i), float(j)};
            vlVertex3F v = grid->originalVertex(p);
            v.z += std::sin(phase + (v.y + v.x) * 0.01f) * a;
            grid->setVertex(p, v);
        }
}
