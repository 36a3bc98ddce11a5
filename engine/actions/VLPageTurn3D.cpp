#include "engine/actions/VLPageTurn3D.h"

#include "engine/core/render/VLGrid3D.h"

#include <algorithm>
#include <cmath>

VLPageTurn3D* VLPageTurn3D::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLPageTurn3D>(duration, gridSize);
}

RefPtr<VLAction> VLPageTurn3D::copy() const {
    return RefPtr<VLPageTurn3D>::make(duration(), gridSize());
}

void VLPageTurn3D::update(float t) {
    constexpr float pi = 3.14159265358979f;
    const float tt = std::max(0.0f, t - 0.25f);
    const float ay = -100 - tt * tt * 500;
    const float theta = pi / 2 - pi / 2 * std::sqrt(t);
    // At t = 1 the cone is flat (sin 0 = 0) and every y would divide by it into NaN: a page fully turned is
    // kept as a sliver at the left edge instead.
    const float sT = std::max(std::sin(theta), 1e-6f);
    const float cT = std::cos(theta);
    moveVertices([&](vlVertex3F& v, int, int) {
        const float R = std::sqrt(v.x * v.x + (v.y - ay) * (v.y - ay));
        const float r = R * sT;
        const float alpha = std::asin(v.x / R);
        const float beta = alpha / sT;
        const float cB = std::cos(beta);
        v.x = double(beta) <= M_PI ? r * std::sin(beta) : 0;
        v.y = R + ay - r * (1 - cB) * sT;
        v.z = std::max(0.5f, r * (1 - cB) * cT / 7);
    });
}
