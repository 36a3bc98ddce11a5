#pragma once

#include "engine/actions/VLGridAction.h"

#include <cstdint>
#include <vector>

// The tile order of the tile effects that shuffle. A seed other than NoSeed gives the effect a generator of
// its own, so the same seed gives the same order without reseeding the process's rand(); with NoSeed the
// order follows the process's rand().
class VLTileShuffler {
public:
    static constexpr std::uint32_t NoSeed = 0xFFFFFFFF;

    // 0..count-1, shuffled.
    static std::vector<std::uint32_t> order(std::uint32_t seed, std::uint32_t count);
};

// Turns a growing random set of tiles off; reversed, it brings them back.
class VLTurnOffTiles : public VLTiledGrid3DAction {
public:
    VLTurnOffTiles(float duration, CGSize gridSize, std::uint32_t seed = 0)
        : VLTiledGrid3DAction(duration, gridSize), _seed(seed) {}
    [[nodiscard]] static VLTurnOffTiles* actionWithDuration(float duration, CGSize gridSize,
                                                            std::uint32_t seed);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLTurnOffTiles*
    actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, seed);
    }
    [[nodiscard]] static VLTurnOffTiles* actionWithDuration(float duration, CGSize gridSize);

    std::uint32_t seed() const { return _seed; }
    const std::vector<std::uint32_t>& tilesOrder() const { return _tilesOrder; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

    void turnOnTile(CGPoint position);
    void turnOffTile(CGPoint position);

private:
    std::uint32_t _seed;
    std::uint32_t _tilesCount = 0;
    std::vector<std::uint32_t> _tilesOrder;
};

// Sends every tile to another tile's place and back in order as time runs.
class VLShuffleTiles : public VLTiledGrid3DAction {
public:
    struct Tile {
        CGPoint position;
        CGPoint startPosition;
        CGSize delta;
    };

    VLShuffleTiles(float duration, CGSize gridSize, std::uint32_t seed)
        : VLTiledGrid3DAction(duration, gridSize), _seed(seed) {}
    [[nodiscard]] static VLShuffleTiles* actionWithDuration(float duration, CGSize gridSize,
                                                            std::uint32_t seed);
    // Older name: grid and duration last.
    [[nodiscard, deprecated("use actionWithDuration")]] static VLShuffleTiles*
    actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) {
        return actionWithDuration(duration, gridSize, seed);
    }

    std::uint32_t seed() const { return _seed; }
    const std::vector<std::uint32_t>& tilesOrder() const { return _tilesOrder; }
    const std::vector<Tile>& tiles() const { return _tiles; }

    RefPtr<VLAction> copy() const override;
    void startWithTarget(Ref* target) override;
    void update(float t) override;

    CGSize getDelta(CGSize position) const;
    void placeTile(CGPoint position, const Tile& tile);

private:
    std::uint32_t _seed;
    std::uint32_t _tilesCount = 0;
    std::vector<std::uint32_t> _tilesOrder;
    std::vector<Tile> _tiles;
};
