/*
 * Fades a node's picture out on a tiled grid: on each update every tile is graded by testFunc for
 * the progress t, then blanked, shrunk about its centre or restored. One update serves the whole
 * family; the variants replace testFunc, which sets the direction of the sweep, and the upward one
 * also replaces transformTile, which the downward one inherits. Quads are rebuilt from the grid's
 * originals, so shrinking does not pile up from frame to frame.
 */
#include "engine/actions/VLFadeOutTRTiles.h"

#include "engine/core/render/VLTiledGrid3D.h"

#include <cmath>

VLFadeOutTRTiles* VLFadeOutTRTiles::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLFadeOutTRTiles>(duration, gridSize);
}

// VLGridAction::reverse plays a copy, so each variant has to make its own class here or its
// reversed form would lose its sweep.
RefPtr<VLAction> VLFadeOutTRTiles::copy() const {
    return RefPtr<VLFadeOutTRTiles>::make(duration(), gridSize());
}

// The sixth power keeps the band of shrinking tiles narrow. On a 4 x 4 grid at time 0.5 the
// divisor is 4: tile (1, 1) gets (2 / 4)^6, about 0.016, while tile (2, 2) gets 1 and stays whole.
float VLFadeOutTRTiles::testFunc(CGSize position, float time) const {
    const float nx = gridSize().width * time, ny = gridSize().height * time;
    if (nx + ny == 0)
        return 1;
    return std::pow((position.width + position.height) / (nx + ny), 6.0f);
}

void VLFadeOutTRTiles::turnOnTile(CGPoint position) {
    setTile(position, originalTile(position));
}

// All four corners fall on one point, which leaves the tile no area to draw.
void VLFadeOutTRTiles::turnOffTile(CGPoint position) {
    setTile(position, vlQuad3{});
}

void VLFadeOutTRTiles::transformTile(CGPoint position, float distance) {
    VLTiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    vlQuad3 q = grid->originalTile(position);
    const CGPoint step = grid->step();
    // With a step of 20 and a distance of 0.5 each side moves in by 5, leaving a tile 10 wide.
    const float sx = step.x / 2 * (1 - distance), sy = step.y / 2 * (1 - distance);
    q.bl.x += sx, q.bl.y += sy;
    q.br.x -= sx, q.br.y += sy;
    q.tl.x += sx, q.tl.y -= sy;
    q.tr.x -= sx, q.tr.y -= sy;
    grid->setTile(position, q);
}

void VLFadeOutTRTiles::update(float t) {
    const int w = int(gridSize().width), h = int(gridSize().height);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            const CGPoint p{float(i), float(j)};
            const float d = testFunc({float(i), float(j)}, t);
            if (d == 0)
                turnOffTile(p);
            else if (d < 1)
                transformTile(p, d);
            else
                turnOnTile(p);
        }
}

VLFadeOutBLTiles* VLFadeOutBLTiles::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLFadeOutBLTiles>(duration, gridSize);
}

RefPtr<VLAction> VLFadeOutBLTiles::copy() const {
    return RefPtr<VLFadeOutBLTiles>::make(duration(), gridSize());
}

float VLFadeOutBLTiles::testFunc(CGSize position, float time) const {
    // The limit runs from width + height down to 0, so the tiles with the largest sums drop below
    // 1 first.
    const float mx = gridSize().width * (1 - time), my = gridSize().height * (1 - time);
    if (position.width + position.height == 0)
        return 1;
    return std::pow((mx + my) / (position.width + position.height), 6.0f);
}

VLFadeOutUpTiles* VLFadeOutUpTiles::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLFadeOutUpTiles>(duration, gridSize);
}

RefPtr<VLAction> VLFadeOutUpTiles::copy() const {
    return RefPtr<VLFadeOutUpTiles>::make(duration(), gridSize());
}

float VLFadeOutUpTiles::testFunc(CGSize position, float time) const {
    const float ny = gridSize().height * time;
    if (ny == 0)
        return 1;
    return std::pow(position.height / ny, 6.0f);
}

void VLFadeOutUpTiles::transformTile(CGPoint position, float distance) {
    VLTiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    vlQuad3 q = grid->originalTile(position);
    // With a row height of 32 and a distance of 0.25 both edges move in by 12, leaving a strip 8
    // high at full width.
    const float sy = grid->step().y / 2 * (1 - distance);
    q.bl.y += sy, q.br.y += sy;
    q.tl.y -= sy, q.tr.y -= sy;
    grid->setTile(position, q);
}

VLFadeOutDownTiles* VLFadeOutDownTiles::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLFadeOutDownTiles>(duration, gridSize);
}

RefPtr<VLAction> VLFadeOutDownTiles::copy() const {
    return RefPtr<VLFadeOutDownTiles>::make(duration(), gridSize());
}

// With 10 rows at time 0.5 the limit is 5: row 5 is still whole, row 9 gets (5 / 9)^6, about 0.03.
float VLFadeOutDownTiles::testFunc(CGSize position, float time) const {
    const float my = gridSize().height * (1 - time);
    if (position.height == 0)
        return 1;
    return std::pow(my / position.height, 6.0f);
}
