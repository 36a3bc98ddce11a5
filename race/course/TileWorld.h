#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"
#include "race/course/FastTMXTiledMap.h"
#include "race/course/TileInfos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DeniedSprite;
class FastTMXLayer;
class VLSprite;
class VLTMXMapInfo;

// A course map that the boats race through: a tile map whose working layer, "layer", carries coins,
// reward slots and obstacles. It turns points of its own space into cells (rows counted from the top, the
// map's bottom edge at y 0, TILE_SIZE points a cell) and answers a cell's physics flag. At the start of a
// race it fills its reward slots at random, or clears rewards and coins for the modes that have none; it
// lists the slots emptied during the race so that the course can refill them, and shows a "denied" marker
// over every filled slot while rewards are denied to the player.
//
// A map that cannot be read, or has no layer "layer", gives a world that answers no tile (a log line
// names the file). Main thread only.
class TileWorld : public FastTMXTiledMap {
public:
    static constexpr const char* kLayerName = "layer";

    // Autoreleased; never null (a map that cannot be read gives an empty world).
    [[nodiscard]] static TileWorld* worldWithTMXFile(const std::string& file);
    [[nodiscard]] static TileWorld* worldWithTMXFile(const std::string& file, float scaleLimit);

    TileWorld();
    ~TileWorld() override;

    // Scale limit 1.
    bool initWithTMXFile(const std::string& file);
    // Loads the decoration sheet first (it holds the markers' frame), then the whole map.
    bool initWithTMXFile(const std::string& file, float scaleLimit);
    // The same steps for a map read already; `name` is what the log lines call it.
    bool initWithMapInfo(VLTMXMapInfo* mapInfo, float scaleLimit, const std::string& name);

    // ---- Cells

    CGPoint coordinatesAtPosition(CGPoint point) const;
    // As above; the flag changes nothing.
    CGPoint coordinatesAtPosition(CGPoint point, bool includeOffset) const;
    // The tile under a point of the world's own space; the all-zero record when the layer is missing or
    // hidden, or the point's cell lies outside the map.
    TileInfos getStructTileInfosAt(CGPoint point) const;

    // ---- Rewards and coins

    // Gives every reward slot (flag 3) a random reward and a hidden marker. Without guns only speed boosts
    // and repairs are given: a slot that draws another kind is emptied and listed for refilling.
    void assignRewards();
    // Clear every reward slot, or every coin.
    void removeRewards();
    void removeCoins();
    // Reward kinds 3-8 with the chances of the game's table, from the shared random source.
    static int getRandomReward();
    // The kind for a draw of 0-999.
    static int rewardForDraw(float draw);

    // Lists a cell as an emptied slot and hides its marker.
    void addEmptyReward(CGPoint cell);
    int getEmptyRewardCount() const { return static_cast<int>(mEmptyRewardList.size()); }
    // Refills emptied slot `index` with reward kind `flag` and takes it off the list. Ignored for an index
    // outside the list, a flag that is no reward kind (3-8), and without guns any kind but 5 and 8.
    void setRewardAt(int index, int flag);
    // Markers show over the filled slots while rewards are denied.
    void changeRewardsTo(bool denied);
    // The first marker standing on exactly that cell; null when none does.
    DeniedSprite* findDeniedSpriteInFor(CGPoint cell) const;

    // ---- Operations the race does not use

    void updateScale(float scale);
    // A new sprite of the cell's tile, the cell counted from the bottom row; null for an empty cell.
    VLSprite* spriteAt(CGPoint cell);
    // False for a non-zero flag or without a visible layer; otherwise whether the point's cell is inside it.
    bool pointIsInLayer(CGPoint point, int flag) const;
    // The gid at the point's cell in the named visible layer; 0 otherwise.
    std::uint32_t getGIDAtPosition(CGPoint point, std::string_view layerName) const;
    // A y of the map's art moved for screens of content scale 2 and tablets; unchanged on other phones.
    int getSpawnYForRetina(int y) const;

    // ---- State

    FastTMXLayer* tileLayer() const { return _tileLayer; }
    const std::vector<CGPoint>& emptyRewardList() const { return mEmptyRewardList; }
    const std::vector<CGPoint>& allRewardList() const { return mAllRewardList; }
    const std::vector<RefPtr<DeniedSprite>>& deniedSpriteList() const { return mDeniedSpriteList; }
    bool isInvis() const { return mIsInvis; }
    // The map file the world was loaded from.
    const std::string& tileSet() const { return mTileSet; }
    void setTileSet(std::string name) { mTileSet = std::move(name); }

private:
    static float tileSize();
    static bool gunsEnabled();
    void takeLayer();
    // The gid of a cell of the working layer; 0 without one.
    std::uint32_t gidAt(CGPoint cell) const;
    void clearCellsWithFlag(int flag);

    FastTMXLayer* _tileLayer = nullptr; // a child of the map
    std::vector<CGPoint> mEmptyRewardList;
    std::vector<CGPoint> mAllRewardList;
    std::vector<RefPtr<DeniedSprite>> mDeniedSpriteList;
    bool mIsInvis = false;
    std::string mTileSet;
};
