// Any map file through the course's tile renderer, full and as an empty shell, and through the pixel-built
// objects: whatever the parser lets through (tilesets without whole tiles, gids beyond them, broken animation
// chains, edits anywhere, maps of any size) must end in a drawn window with its indices in range and an
// object whose counts stay within its pixels.
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "fuzz/engine/nodes/FuzzTextureSupport.h"
#include "platform/AutoreleasePool.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"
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
    return 0;
}
