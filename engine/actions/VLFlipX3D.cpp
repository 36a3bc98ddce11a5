#include "engine/actions/VLFlipX3D.h"

#include "engine/core/VLException.h"
#include "engine/core/VLGrid3D.h"

#include <cmath>

namespace {
constexpr float pi = 3.14159265358979f;
}

VLFlipX3D* VLFlipX3D::actionWithDuration(float duration) {
    return newAutoreleased<VLFlipX3D>(duration);
}

void VLFlipX3D::checkSize(CGSize gridSize) {
    if (gridSize.width != 1 || gridSize.height != 1)
        throw VLException("FlipX3D", "Grid size must be (1,1)");
}

VLFlipX3D* VLFlipX3D::actionWithSize(CGSize gridSize, float duration) {
    checkSize(gridSize);
    return actionWithDuration(duration);
}

RefPtr<VLAction> VLFlipX3D::copy() const {
    return RefPtr<VLFlipX3D>::make(duration());
}

void VLFlipX3D::update(float t) {
    VLGrid3D* grid = targetGrid();
    if (!grid)
        return;
    const float angle = pi * t;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2);
    const float x0 = grid->originalVertex({1, 1}).x;
    const float x1 = grid->originalVertex({0, 0}).x;
    float x;
    CGPoint a, b, c, d;
    if (x0 > x1) {
        x = x0;
        a = {0, 0}, b = {0, 1}, c = {1, 0}, d = {1, 1};
    } else {
        x = x1;
        a = {1, 0}, b = {1, 1}, c = {0, 0}, d = {0, 1};
    }
    const float diffX = x - x * mx;
    const float diffZ = std::fabs(std::floor(x * mz / 4));
    for (const CGPoint p : {a, b}) {
        vlVertex3F v = grid->originalVertex(p);
        v.x = diffX;
        v.z += diffZ;
        grid->setVertex(p, v);
    }
    for (const CGPoint p : {c, d}) {
        vlVertex3F v = grid->originalVertex(p);
        v.x -= diffX;
        v.z -= diffZ;
        grid->setVertex(p, v);
    }
}

VLFlipY3D* VLFlipY3D::actionWithDuration(float duration) {
    return newAutoreleased<VLFlipY3D>(duration);
}

VLFlipY3D* VLFlipY3D::actionWithSize(CGSize gridSize, float duration) {
    checkSize(gridSize);
    return actionWithDuration(duration);
}

RefPtr<VLAction> VLFlipY3D::copy() const {
    return RefPtr<VLFlipY3D>::make(duration());
}

void VLFlipY3D::update(float t) {
    VLGrid3D* grid = targetGrid();
    if (!grid)
        return;
    const float angle = pi * t;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2);
    const float y0 = grid->originalVertex({1, 1}).y;
    const float y1 = grid->originalVertex({0, 0}).y;
    float y;
    CGPoint a, b, c, d;
    if (y0 > y1) {
        y = y0;
        a = {0, 0}, b = {1, 0}, c = {0, 1}, d = {1, 1};
    } else {
        y = y1;
        a = {0, 1}, b = {1, 1}, c = {0, 0}, d = {1, 0};
    }
    const float diffY = y - y * mx;
    const float diffZ = std::fabs(std::floor(y * mz / 4));
    auto lift = [&](CGPoint p) {
        vlVertex3F v = grid->originalVertex(p);
        v.y = diffY;
        v.z += diffZ;
        grid->setVertex(p, v);
    };
    auto lower = [&](CGPoint p) {
        vlVertex3F v = grid->originalVertex(p);
        v.y -= diffY;
        v.z -= diffZ;
        grid->setVertex(p, v);
    };
    lift(a);
    lower(c);
    lift(b);
    lower(d);
}
