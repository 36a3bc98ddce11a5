#include "engine/actions/VLLiquid.h"

#include "engine/core/VLGrid3D.h"

#include <cmath>

VLLiquid* VLLiquid::actionWithDuration(float duration, CGSize gridSize, unsigned waves, float amplitude) {
    return newAutoreleased<VLLiquid>(duration, gridSize, waves, amplitude);
}

RefPtr<VLAction> VLLiquid::copy() const {
    return RefPtr<VLLiquid>::make(duration(), gridSize(), _waves, _amplitude);
}

void VLLiquid::update(float t) {
    VLGrid3D* grid = targetGrid();
    if (!grid)
        return;
    constexpr float pi = 3.14159265358979f;
    const float phase = pi * t * float(_waves) * 2;
    const float a = _amplitude * _amplitudeRate;
    const int w = int(gridSize().width), h = int(gridSize().height);
    for (int i = 1; i < w; ++i)
        for (int j = 1; j < h; ++j) {
            const CGPoint p{float(i), float(j)};
            vlVertex3F v = grid->originalVertex(p);
            v.x += std::sin(phase + v.x * 0.01f) * a;
            v.y += std::sin(phase + v.y * 0.01f) * a;
            grid->setVertex(p, v);
        }
}
