#include "engine/actions/VLWaves.h"

#include "engine/core/VLGrid3D.h"

#include <cmath>

VLWaves* VLWaves::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude,
                                     bool horizontal, bool vertical) {
    return newAutoreleased<VLWaves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

RefPtr<VLAction> VLWaves::copy() const {
    return RefPtr<VLWaves>::make(duration(), gridSize(), _waves, _amplitude, _horizontal, _vertical);
}

void VLWaves::update(float t) {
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
            if (_vertical)
                v.x += std::sin(phase + v.y * 0.01f) * a;
            if (_horizontal)
                v.y += std::sin(phase + v.x * 0.01f) * a;
            grid->setVertex(p, v);
        }
}
