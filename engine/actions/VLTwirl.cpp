/*
 * Rotates grid vertices about _position by an angle that swings with time and grows with distance
 * from the grid's middle.
 */
#include "engine/actions/VLTwirl.h"

#include "engine/core/base/VLPointMath.h"
#include "engine/core/render/VLGrid3D.h"

#include <cmath>

VLTwirl* VLTwirl::actionWithDuration(float duration, CGSize gridSize, CGPoint position, unsigned twirls,
                                     float amplitude) {
    return newAutoreleased<VLTwirl>(duration, gridSize, position, twirls, amplitude);
}

RefPtr<VLAction> VLTwirl::copy() const {
    return RefPtr<VLTwirl>::make(duration(), gridSize(), _position, _twirls, _amplitude);
}

void VLTwirl::update(float t) {
    constexpr float pi = 3.14159265358979f;
    const CGPoint c = _position;
    // The quarter-turn offset starts the cosine at zero: with one twirl, t = 0.25 gives cos(pi) =
    // -1, so turn is -0.1 times the scaled amplitude.
    const float turn = std::cos(pi / 2 + pi * t * float(_twirls) * 2) * _amplitude * 0.1f * _amplitudeRate;
    const CGSize size = gridSize();
    moveVertices([&](vlVertex3F& v, int i, int j) {
        // Measured in grid cells from the grid's middle, not in points.
        const float r = vlPointLength({float(i) - size.width / 2, float(j) - size.height / 2});
        const float a = r * turn;
        // Both offsets are taken before v.x is overwritten, since the new v.y also needs the old
        // dx.
        const float dx = v.x - c.x, dy = v.y - c.y;
        v.x = c.x + std::sin(a) * dy + std::cos(a) * dx;
        v.y = c.y + std::cos(a) * dy - std::sin(a) * dx;
    });
}
