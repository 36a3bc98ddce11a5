#pragma once

#include "engine/core/base/VLGeometry.h"

// What a tile world answers about the tile under a point: the cell (column, row from the top of the map),
// the cell's rectangle in the world's parent (origin at its upper-left corner) and the tile's physics flag
// (2 coin, 3-8 rewards, 9 obstacle). All zeros means no tile.
struct TileInfos {
    CGPoint pt;
    CGRect rect;
    int flag = 0;

    bool isEmpty() const { return *this == TileInfos{}; }
    friend bool operator==(const TileInfos& a, const TileInfos& b) {
        return a.pt == b.pt && a.rect == b.rect && a.flag == b.flag;
    }
};
