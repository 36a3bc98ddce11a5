/*
 * Two tile effects built on a random order of tile numbers that is drawn at start. Turning off
 * hides a growing front part of that order; shuffling slides each tile towards the place the order
 * assigns to it. Tiles are numbered column by column, as x * height + y, so dividing a number by
 * the grid height gives the column and the remainder gives the row.
 */
#include "engine/actions/VLTurnOffTiles.h"

#include "engine/core/render/VLTiledGrid3D.h"

#include <cstdlib>
#include <numeric>
#include <random>
#include <utility>

// A Fisher-Yates shuffle, so each number below count appears exactly once. A given seed repeats
// its order, while NoSeed draws from the process's rand() and differs with its state.
std::vector<std::uint32_t> VLTileShuffler::order(std::uint32_t seed, std::uint32_t count) {
    std::vector<std::uint32_t> tiles(count);
    std::iota(tiles.begin(), tiles.end(), 0u);
    std::mt19937 own(seed);
    auto next = [&]() -> std::uint32_t {
        return seed == NoSeed ? std::uint32_t(std::rand()) : std::uint32_t(own() & 0x7fffffffu);
    };
    // Runs from count - 1 down to 0 and not at all for a count of 0. With 4 tiles, the first swap
    // exchanges slot 3 with one of slots 0 to 3.
    for (std::uint32_t k = count; k-- > 0;)
        std::swap(tiles[k], tiles[next() % (k + 1)]);
    return tiles;
}

namespace {

std::uint32_t tileCount(CGSize size) {
    return std::uint32_t(size.width * size.height);
}

} // namespace

// ---- Turn off tiles

VLTurnOffTiles* VLTurnOffTiles::actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed) {
    return newAutoreleased<VLTurnOffTiles>(duration, gridSize, seed);
}

VLTurnOffTiles* VLTurnOffTiles::actionWithDuration(float duration, CGSize gridSize) {
    return newAutoreleased<VLTurnOffTiles>(duration, gridSize);
}

RefPtr<VLAction> VLTurnOffTiles::copy() const {
    return RefPtr<VLTurnOffTiles>::make(duration(), gridSize(), _seed);
}

void VLTurnOffTiles::startWithTarget(Ref* target) {
    VLTiledGrid3DAction::startWithTarget(target);
    _tilesCount = tileCount(gridSize());
    _tilesOrder = VLTileShuffler::order(_seed, _tilesCount);
}

void VLTurnOffTiles::turnOnTile(CGPoint position) {
    setTile(position, originalTile(position));
}

void VLTurnOffTiles::turnOffTile(CGPoint position) {
    // All corners fall on one point, so the tile has no area to draw.
    setTile(position, vlQuad3{});
}

void VLTurnOffTiles::update(float t) {
    const std::uint32_t height = std::uint32_t(gridSize().height);
    if (height == 0)
        return;
    // An ease that undershoots gives a progress below 0 (and one that overshoots, above 1): a count out of
    // range would not convert to an unsigned one, so it is held to none and to all tiles; one that is no
    // number, to none.
    const float turnedOff = float(_tilesCount) * t;
    // The comparison is negated so that a NaN lands in the first case. With 12 tiles, a progress
    // of 0.5 turns off the first 6 of the order.
    const std::uint32_t l = !(turnedOff > 0)                  ? 0u
                            : turnedOff >= float(_tilesCount) ? _tilesCount
                                                              : std::uint32_t(turnedOff);
    // Every tile is set on each update, the visible ones too, so tiles come back when the progress
    // runs backwards.
    for (std::uint32_t k = 0; k < _tilesOrder.size(); ++k) {
        const std::uint32_t a = _tilesOrder[k];
        // With a height of 4, tile 9 is at column 2, row 1.
        const CGPoint p{float(a / height), float(a % height)};
        if (k < l)
            turnOffTile(p);
        else
            turnOnTile(p);
    }
}

// ---- Shuffle tiles

VLShuffleTiles* VLShuffleTiles::actionWithDuration(float duration, CGSize gridSize, std::uint32_t seed) {
    return newAutoreleased<VLShuffleTiles>(duration, gridSize, seed);
}

RefPtr<VLAction> VLShuffleTiles::copy() const {
    return RefPtr<VLShuffleTiles>::make(duration(), gridSize(), _seed);
}

void VLShuffleTiles::startWithTarget(Ref* target) {
    VLTiledGrid3DAction::startWithTarget(target);
    _tilesCount = tileCount(gridSize());
    // The order has to exist before the loop below, because getDelta looks up each tile's
    // destination in it.
    _tilesOrder = VLTileShuffler::order(_seed, _tilesCount);
    _tiles.clear();
    _tiles.reserve(_tilesCount);
    const int w = int(gridSize().width), h = int(gridSize().height);
    // Filled column by column; update walks the grid in the same order and finds each tile by a
    // running index.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            _tiles.push_back({{float(i), float(j)}, {float(i), float(j)}, getDelta({float(i), float(j)})});
}

// The move is counted in tiles, not in vertex units. With a height of 4, position (2, 1) has index
// 9; if the order holds 4 there, the destination is (1, 0) and the delta is (-1, -1).
CGSize VLShuffleTiles::getDelta(CGSize position) const {
    const std::uint32_t height = std::uint32_t(gridSize().height);
    const std::size_t index = std::size_t(position.width * gridSize().height + position.height);
    if (height == 0 || index >= _tilesOrder.size())
        return {};
    const std::uint32_t a = _tilesOrder[index];
    return {float(a / height) - position.width, float(a % height) - position.height};
}

void VLShuffleTiles::placeTile(CGPoint position, const Tile& tile) {
    VLTiledGrid3D* grid = targetGrid();
    if (!grid)
        return;
    vlQuad3 q = grid->originalTile(position);
    const CGPoint step = grid->step();
    // Converts tiles to vertex units and truncates to whole ones: 1.5 tiles at a step of 32.5 is
    // 48.75, which becomes 48.
    const float ox = float(int(tile.position.x * step.x));
    const float oy = float(int(tile.position.y * step.y));
    for (vlVertex3F* c : {&q.bl, &q.br, &q.tl, &q.tr}) {
        c->x += ox;
        c->y += oy;
    }
    grid->setTile(position, q);
}

void VLShuffleTiles::update(float t) {
    std::size_t k = 0;
    const int w = int(gridSize().width), h = int(gridSize().height);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j, ++k) {
            // Ends the walk when fewer tiles were recorded than the grid has, as before the first
            // start.
            if (k >= _tiles.size())
                return;
            Tile& tile = _tiles[k];
            // From here on the position is an offset from the tile's own place: nothing at
            // progress 0, the full delta at 1.
            tile.position = {tile.delta.width * t, tile.delta.height * t};
            placeTile({float(i), float(j)}, tile);
        }
}
