// Any map file through the course's tile renderer, full and as an empty shell, through the pixel-built
// objects and as a tile world: whatever the parser lets through (tilesets without whole tiles, gids beyond
// them, broken animation chains, edits anywhere, maps of any size) must end in a drawn window with its
// indices in range, an object whose counts stay within its pixels, and a world whose tiles, rewards and
// refills stay on its map.
#include "career/ProfileSettings.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "fuzz/engine/nodes/FuzzTextureSupport.h"
#include "platform/core/AutoreleasePool.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"
#include "race/course/TileWorld.h"
#include "race/course/ZozazTmxObject.h"

#include <string_view>

namespace {

// Every tileset is pointed at this small texture, in the cache from the start.
constexpr const char* kTilesImage = "fuzz-tiles.png";

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void exercise(FastTMXLayer& layer, FastTMXTiledMap& map) {
    const CGSize size = layer.layerSize();
    const CGPoint cells[] = {{-1, 0}, {0, 0}, {1, 1}, {size.width - 1, size.height - 1}, {size.width, 0}};
    for (const CGPoint cell : cells) {
        const std::uint32_t gid = layer.tileGIDAt(cell);
        check(gid == (gid & FastTMXLayer::kGIDMask));
        layer.setTileGID(gid + 1, cell);
        layer.setGhostAt(cell, true);
        layer.setTileFlipBits(FastTMXLayer::kDiagonalFlag, cell);
        (void)layer.tileAt(cell, false);
    }
    for (int frame = 0; frame < 3; ++frame) {
        layer.update(0.6f);
        map.setPosition({-37.0f * float(frame), 0});
        vmGLPushMatrix();
        map.visit();
        vmGLPopMatrix();
        const CGSize window = layer.screenGridSize();
        check(window.width * window.height <= float(FastTMXLayer::kMaxSlots));
        check(layer.lastVertexCount() >= 0 &&
              float(layer.lastVertexCount()) <= window.width * window.height * 6);
    }
    layer.removeTileAt({0, 0});
}

void exercise(TileWorld& world, bool guns) {
    ProfileSettings::sharedInstance()->setGame(3, 1, 0, 0, nullptr, nullptr, "", nullptr, guns);
    world.assignRewards();
    const CGSize size = world.tileLayer() ? world.tileLayer()->layerSize() : CGSize{};
    const CGPoint points[] = {
        {0, 0}, {5, 5}, {-40, 3}, {size.width * 32 - 1, size.height * 32 - 1}, {1e9f, 7}};
    for (const CGPoint point : points) {
        const TileInfos info = world.getStructTileInfosAt(point);
        check(info.flag >= 0 && info.flag <= 9);
        check(info.isEmpty() ||
              (info.pt.x >= 0 && info.pt.y >= 0 && info.pt.x < size.width && info.pt.y < size.height));
        world.addEmptyReward(info.pt);
    }
    const int empty = world.getEmptyRewardCount();
    world.setRewardAt(empty, 5);
    world.setRewardAt(0, 8);
    check(world.getEmptyRewardCount() >= empty - 1 && world.getEmptyRewardCount() <= empty);
    world.changeRewardsTo(true);
    world.removeRewards();
    world.removeCoins();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzOpenWindowWithTexture(kTilesImage, 40, 24);
    VLDirector* director = VLDirector::sharedDirector();
    director->reshapeProjection({480, 320});
    director->setContentScaleFactor(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    VLTMXMapInfo* info =
        VLTMXMapInfo::formatWithXML(std::string_view(reinterpret_cast<const char*>(data), size), "");
    if (!info)
        return 0;
    for (const RefPtr<VLTMXTilesetInfo>& tileset : info->tilesets())
        tileset->setSourceImage(kTilesImage);

    auto full = RefPtr<FastTMXTiledMap>::make();
    full->initWithMapInfo(info, 0.42f, false);
    for (const RefPtr<VLNode>& child : full->children())
        exercise(static_cast<FastTMXLayer&>(*child), *full);
    full->cleanup();

    auto shell = RefPtr<FastTMXTiledMap>::make();
    shell->initWithMapInfo(info, 1, true);
    auto object = RefPtr<ZozazTmxObject>::make();
    if (object->initWithShellMap(shell.get(), "fuzz.tmx", 0)) {
        const int whole = object->zozazOriginalCount();
        check(whole >= 0 && object->zozazCurrentCount() == whole);
        CGPoint out{0, 0};
        const int gone = object->destroyZozazAt({3, 3}, 3, 9, &out);
        check(gone >= 0 && gone <= 9 && object->zozazCurrentCount() == whole - gone);
        object->reformPartialyTo(50, true);
        object->explosion();
        object->reset(false, false);
        check(object->zozazCurrentCount() == whole);
        (void)object->createTexture();
        object->cleanup();
    }

    // The map info now lends its cells to the maps above: the world reads the file afresh.
    VLTMXMapInfo* again =
        VLTMXMapInfo::formatWithXML(std::string_view(reinterpret_cast<const char*>(data), size), "");
    for (const RefPtr<VLTMXTilesetInfo>& tileset : again->tilesets())
        tileset->setSourceImage(kTilesImage);
    auto world = RefPtr<TileWorld>::make();
    world->initWithMapInfo(again, 0.42f, "fuzz.tmx");
    exercise(*world, size % 2 == 0);
    world->cleanup();
    return 0;
}
