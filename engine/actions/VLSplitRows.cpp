/*
 * Pulls a grid of one column or one row apart by sliding its tiles in alternate directions. The
 * distance is the window size, read once at start, times the progress. Every update begins from
 * the original tiles, so offsets do not add up from frame to frame and a progress of 0 puts the
 * tiles back.
 */
#include "engine/actions/VLSplitRows.h"

#include "engine/core/render/VLTiledGrid3D.h"
#include "engine/core/scene/VLDirector.h"

VLSplitRows* VLSplitRows::actionWithDuration(float duration, unsigned rows) {
    return newAutoreleased<VLSplitRows>(duration, rows);
}

RefPtr<VLAction> VLSplitRows::copy() const {
    return RefPtr<VLSplitRows>::make(duration(), _rows);
}

void VLSplitRows::startWithTarget(Ref* target) {
    VLTiledGrid3DAction::startWithTarget(target);
    _winSize = VLDirector::sharedDirector()->winSizeInPixels();
}

void VLSplitRows::update(float t) {
    VLTiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    const int h = int(gridSize().height);
    for (int j = 0; j < h; ++j) {
        // The grid is one tile wide, so the tile at x 0 is the whole row.
        const CGPoint p{0, float(j)};
        vlQuad3 q = grid->originalTile(p);
        // With a window width of 480 and a progress of 0.5, row 0 moves by -240 and row 1 by 240.
        const float dx = (j % 2 == 0 ? -1.0f : 1.0f) * _winSize.width * t;
        q.bl.x += dx, q.br.x += dx, q.tl.x += dx, q.tr.x += dx;
        grid->setTile(p, q);
    }
}

VLSplitCols* VLSplitCols::actionWithDuration(float duration, unsigned cols) {
    return newAutoreleased<VLSplitCols>(duration, cols);
}

RefPtr<VLAction> VLSplitCols::copy() const {
    return RefPtr<VLSplitCols>::make(duration(), _cols);
}

void VLSplitCols::startWithTarget(Ref* target) {
    VLTiledGrid3DAction::startWithTarget(target);
    _winSize = VLDirector::sharedDirector()->winSizeInPixels();
}

void VLSplitCols::update(float t) {
    VLTiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    const int w = int(gridSize().width);
    for (int i = 0; i < w; ++i) {
        const CGPoint p{float(i), 0};
        vlQuad3 q = grid->originalTile(p);
        // With a window height of 320 and a progress of 0.25, column 0 moves by -80 and column 1
        // by 80.
        const float dy = (i % 2 == 0 ? -1.0f : 1.0f) * _winSize.height * t;
        q.bl.y += dy, q.br.y += dy, q.tl.y += dy, q.tr.y += dy;
        grid->setTile(p, q);
    }
}
