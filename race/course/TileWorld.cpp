/*
 * Loads a course map and plays its coins, rewards and obstacles by reading and rewriting the gids
 * of one working layer. Each way of loading ends in initWithMapInfo, which picks that layer;
 * without it the queries answer nothing and the edits leave no tile. After loading, assignRewards
 * fills the reward slots and makes their markers. From then on addEmptyReward and setRewardAt move
 * cells on and off the list of emptied slots, and changeRewardsTo works out marker visibility
 * again from the gids.
 */
#include "race/course/TileWorld.h"

#include "app/settings/GlobalSettings.h"
#include "career/ProfileSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/course/DeniedSprite.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/SpriteDeco.h"
#include "race/course/TileCollisionInfos.h"

#include <algorithm>
#include <cmath>

using platform::Log;

TileWorld* TileWorld::worldWithTMXFile(const std::string& file) {
    return worldWithTMXFile(file, 1.0f);
}

TileWorld* TileWorld::worldWithTMXFile(const std::string& file, float scaleLimit) {
    auto* world = newAutoreleased<TileWorld>();
    world->initWithTMXFile(file, scaleLimit);
    return world;
}

TileWorld::TileWorld() = default;
TileWorld::~TileWorld() = default;

bool TileWorld::initWithTMXFile(const std::string& file) {
    return initWithTMXFile(file, 1.0f);
}

bool TileWorld::initWithTMXFile(const std::string& file, float scaleLimit) {
    // The markers' frame is on the decoration sheet.
    SpriteDeco::preloadTextures();
    return initWithMapInfo(VLTMXMapInfo::formatWithTMXFile(file), scaleLimit, file);
}

bool TileWorld::initWithMapInfo(VLTMXMapInfo* mapInfo, float scaleLimit, const std::string& name) {
    mTileSet = name;
    // Runs for a null map too, so the node is set up either way and takeLayer then finds no
    // working layer.
    FastTMXTiledMap::initWithMapInfo(mapInfo, scaleLimit, false);
    // The race goes on over water alone; the line says which map is missing, beside the reader's reason.
    if (!mapInfo)
        Log::error("TileWorld: the course map %s did not load; this stretch of the course has no tiles",
                   name.c_str());
    takeLayer();
    return true;
}

// The layer pointer is borrowed from the map's children, so it has to be fetched again after each
// load. The cell lists are cleared with it because their cells refer to the previous layer.
void TileWorld::takeLayer() {
    _tileLayer = layerNamed(kLayerName);
    if (!_tileLayer)
        Log::warning("TileWorld: %s has no visible layer \"%s\"; nothing on it is collected or hit",
                     mTileSet.c_str(), kLayerName);
    mEmptyRewardList.clear();
    mAllRewardList.clear();
}

float TileWorld::tileSize() {
    return static_cast<float>(GlobalSettings::sharedInstance()->TILE_SIZE());
}

bool TileWorld::gunsEnabled() {
    return ProfileSettings::sharedInstance()->currentGameSettings().areGunsEnabled;
}

std::uint32_t TileWorld::gidAt(CGPoint cell) const {
    return _tileLayer ? _tileLayer->tileGIDAt(cell) : 0;
}

// ---- Cells

CGPoint TileWorld::coordinatesAtPosition(CGPoint point) const {
    const float tile = tileSize();
    const float column = std::trunc(std::floor(point.x / tile));
    // Rows count down from the top while y grows upward. With 10 rows of 32 points, y 1 gives
    // floor(9.97) = 9, the bottom row, and y 320 gives row 0. A y of exactly 0 gives row 10, just
    // outside the map.
    const float row = std::trunc(std::floor(mapSize().height - point.y / tile));
    return {column, row};
}

CGPoint TileWorld::coordinatesAtPosition(CGPoint point, bool) const {
    return coordinatesAtPosition(point);
}

TileInfos TileWorld::getStructTileInfosAt(CGPoint point) const {
    if (!_tileLayer || !_tileLayer->visible())
        return {};
    const CGPoint cell = coordinatesAtPosition(point);
    // The bounds test below is written as a negation so that a NaN coordinate, which fails each
    // comparison, is turned away as well.
    const CGSize layer = _tileLayer->layerSize();
    // Above, below or beside the map there is no tile, even with a cell number to give.
    if (!(cell.x >= 0 && cell.y >= 0 && cell.x < layer.width && cell.y < layer.height))
        return {};
    const float tile = tileSize();
    const CGPoint at = position();
    TileInfos infos;
    infos.pt = cell;
    infos.flag = TileCollisionInfos::getPhysicsFromGid(_tileLayer->tileGIDAt(cell));
    // The y is the cell's upper edge: with 32-point tiles, 10 rows and the world at the origin,
    // cell (2, 9) gives (64, 32). The world's position is added because the point came in its own
    // space but the rectangle is in its parent's.
    infos.rect = {{at.x + tile * cell.x, at.y + tile * (layer.height - cell.y)}, {tile, tile}};
    return infos;
}

// ---- Rewards and coins

void TileWorld::assignRewards() {
    // Old markers leave the scene before the list lets go of them, so a second call does not stack
    // new markers on old ones.
    for (const RefPtr<DeniedSprite>& marker : mDeniedSpriteList)
        marker->removeFromParent();
    mDeniedSpriteList.clear();
    if (!_tileLayer)
        return;
    const bool guns = gunsEnabled();
    const float tile = tileSize();
    const float half = static_cast<float>(GlobalSettings::sharedInstance()->TILE_SIZE() / 2);
    const CGSize layer = _tileLayer->layerSize();
    const auto width = static_cast<int>(layer.width), height = static_cast<int>(layer.height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const CGPoint cell{static_cast<float>(x), static_cast<float>(y)};
            // Only flag 3, gid 77 or its twin 507, marks a slot to draw for; kinds 4 to 8 already
            // on the map stay as they are. A slot that draws 3 again is not redrawn, since the
            // loop visits a cell once.
            if (TileCollisionInfos::getPhysicsFromGid(_tileLayer->tileGIDAt(cell)) != 3)
                continue;
            const int reward = getRandomReward();
            int gid = TileCollisionInfos::getGidFromPhysicsFlag(reward);
            // Kinds 5 and 8 cover 134 and 166 of the 1000 draws, so without guns about three slots
            // in ten are filled and the rest start on the emptied list.
            if (!guns && reward != 5 && reward != 8) {
                addEmptyReward(cell);
                gid = 0;
            }
            _tileLayer->setTileGID(static_cast<std::uint32_t>(gid), cell);
            if (gid == 0)
                continue;
            // Listed before the marker is made, so a filled slot counts even if its marker cannot
            // be created.
            mAllRewardList.push_back(cell);
            DeniedSprite* marker = DeniedSprite::spriteWithPtInMap(cell);
            if (!marker)
                continue;
            marker->setAnchorPoint({0.5f, 0.5f});
            // This is the cell's centre in the world's own space, as the marker is a child: with
            // 32-point tiles and 10 rows, cell (2, 9) gives (80, 16).
            marker->setPosition({tile * cell.x + half, tile * (layer.height - cell.y) - half});
            marker->setVisible(false);
            addChild(marker);
            mDeniedSpriteList.emplace_back(marker);
        }
    // Every reward cell may be eaten once: the list of eaten ones has room for all of them before the race.
    mEmptyRewardList.reserve(mEmptyRewardList.size() + mAllRewardList.size());
}

void TileWorld::clearCellsWithFlag(int flag) {
    if (!_tileLayer)
        return;
    const CGSize layer = _tileLayer->layerSize();
    for (int x = 0; x < static_cast<int>(layer.width); ++x)
        for (int y = 0; y < static_cast<int>(layer.height); ++y) {
            const CGPoint cell{static_cast<float>(x), static_cast<float>(y)};
            if (TileCollisionInfos::getPhysicsFromGid(_tileLayer->tileGIDAt(cell)) == flag)
                _tileLayer->setTileGID(0, cell);
        }
}

// Clears only cells that read flag 3, as slots do before assignRewards; cells already holding
// kinds 4 to 8 are kept.
void TileWorld::removeRewards() {
    clearCellsWithFlag(3);
}

void TileWorld::removeCoins() {
    clearCellsWithFlag(TileCollisionInfos::kCoin);
}

int TileWorld::getRandomReward() {
    return rewardForDraw(static_cast<float>(platform::Random::rand() % 1000));
}

// The limits are running totals: out of 1000 draws, kind 3 gets 333, 7 gets 133, 5 gets 134, 4
// gets 100, 8 gets 166 and 6 gets 134.
int TileWorld::rewardForDraw(float draw) {
    if (draw < 333)
        return 3;
    if (draw < 466)
        return 7;
    if (draw < 600)
        return 5;
    if (draw < 700)
        return 4;
    if (draw < 866)
        return 8;
    return 6;
}

// Does not touch the tile, so the caller must clear the cell's gid itself, as assignRewards does.
// Nor does it look for duplicates: a cell added twice is listed twice.
void TileWorld::addEmptyReward(CGPoint cell) {
    mEmptyRewardList.push_back(cell);
    if (DeniedSprite* marker = findDeniedSpriteInFor(cell))
        marker->setVisible(false);
}

void TileWorld::setRewardAt(int index, int flag) {
    if (!TileCollisionInfos::isReward(flag))
        return;
    if (!gunsEnabled() && flag != 5 && flag != 8)
        return;
    if (index < 0 || index >= getEmptyRewardCount())
        return;
    const auto slot = mEmptyRewardList.begin() + index;
    if (_tileLayer)
        _tileLayer->setTileGID(static_cast<std::uint32_t>(TileCollisionInfos::getGidFromPhysicsFlag(flag)),
                               *slot);
    // The tile is written first because erasing invalidates the iterator. Later entries move down
    // one place, so an index a caller kept from before may now name another slot.
    mEmptyRewardList.erase(slot);
    // With the cell filled again, repeating the current mode brings its marker, if it has one,
    // back in line.
    changeRewardsTo(mIsInvis);
}

// The mode is remembered so that setRewardAt can apply it again after a refill. Emptied cells have
// gid 0, so their markers stay hidden even while rewards are denied.
void TileWorld::changeRewardsTo(bool denied) {
    mIsInvis = denied;
    for (const RefPtr<DeniedSprite>& marker : mDeniedSpriteList) {
        if (gidAt(marker->ptInMap()) != 0) {
            marker->setVisible(denied);
            marker->setOpacity(255);
        } else {
            marker->setVisible(false);
        }
    }
}

DeniedSprite* TileWorld::findDeniedSpriteInFor(CGPoint cell) const {
    // Exact comparison of floats works here because marker cells are made from whole loop
    // counters.
    for (const RefPtr<DeniedSprite>& marker : mDeniedSpriteList)
        if (marker->ptInMap() == cell)
            return marker.get();
    return nullptr;
}

// ---- Operations the race does not use

void TileWorld::updateScale(float scale) {
    if (_tileLayer)
        _tileLayer->updateScale(scale);
}

VLSprite* TileWorld::spriteAt(CGPoint cell) {
    return _tileLayer ? _tileLayer->tileAt(cell, true) : nullptr;
}

bool TileWorld::pointIsInLayer(CGPoint point, int flag) const {
    if (flag != 0 || !_tileLayer || !_tileLayer->visible())
        return false;
    const CGPoint cell = coordinatesAtPosition(point);
    const CGSize layer = _tileLayer->layerSize();
    return cell.x >= 0 && cell.y >= 0 && cell.x < layer.width && cell.y < layer.height;
}

std::uint32_t TileWorld::getGIDAtPosition(CGPoint point, std::string_view layerName) const {
    const FastTMXLayer* layer = layerNamed(layerName);
    if (!layer || !layer->visible())
        return 0;
    return layer->tileGIDAt(coordinatesAtPosition(point));
}

int TileWorld::getSpawnYForRetina(int y) const {
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();
    if (!tablet && VLDirector::sharedDirector()->contentScaleFactor() != 2)
        return y;
    const float height =
        _tileLayer ? std::trunc(_tileLayer->layerSize().height * _tileLayer->mapTileSize().height) : 0;
    // Amounts to y less half the layer's height: for a height of 640, y 400 gives 320 - 240 = 80.
    // Without a layer the height is 0 and y comes back unchanged.
    return static_cast<int>(std::trunc(height * 0.5f - (height - static_cast<float>(y))));
}
