/*
 * Displaces the corners of a grid's tiles through one shared callback, which draws a separate
 * random offset for each coordinate it changes. The shaky action applies it on every update, the
 * shattered one only until it has succeeded once. Neither looks at the progress.
 */
#include "engine/actions/VLShakyTiles3D.h"

#include "engine/core/render/VLTiledGrid3D.h"

#include <cstdlib>

namespace {

// Offsets in the order of the calls: x of the four corners, then y, then z. A range of 0 or less moves
// nothing rather than dividing by zero.
auto shaker(int range, bool withZ) {
    return [range, withZ](vlQuad3& q, int, int) {
        // The upper bound is left out: a range of 3 gives whole offsets from -3 to 2.
        auto r = [range]() { return range > 0 ? float(std::rand() % (range * 2) - range) : 0.0f; };
        vlVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
        for (vlVertex3F* c : corners)
            c->x += r();
        for (vlVertex3F* c : corners)
            c->y += r();
        if (withZ)
            for (vlVertex3F* c : corners)
                c->z += r();
    };
}

} // namespace

VLShakyTiles3D* VLShakyTiles3D::actionWithDuration(float duration, CGSize gridSize, int range, bool shakeZ) {
    return newAutoreleased<VLShakyTiles3D>(duration, gridSize, range, shakeZ);
}

RefPtr<VLAction> VLShakyTiles3D::copy() const {
    return RefPtr<VLShakyTiles3D>::make(duration(), gridSize(), _randrange, _shakeZ);
}

void VLShakyTiles3D::update(float) {
    moveTiles(shaker(_randrange, _shakeZ));
}

VLShatteredTiles3D* VLShatteredTiles3D::actionWithDuration(float duration, CGSize gridSize, int range,
                                                           bool shatterZ) {
    return newAutoreleased<VLShatteredTiles3D>(duration, gridSize, range, shatterZ);
}

RefPtr<VLAction> VLShatteredTiles3D::copy() const {
    // The copy begins with _once false, so it shatters afresh even when this action has already
    // done so.
    return RefPtr<VLShatteredTiles3D>::make(duration(), gridSize(), _randrange, _shatterZ);
}

void VLShatteredTiles3D::update(float) {
    // The grid is checked before the flag is set, so an update without a grid does not use up the
    // one shatter.
    if (_once || !targetGrid())
        return;
    moveTiles(shaker(_randrange, _shatterZ));
    _once = true;
}
