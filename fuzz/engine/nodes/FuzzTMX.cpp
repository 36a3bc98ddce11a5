// Every map file the game reads goes through this parser, so any input must end in a map or a refusal; a
// map that parses is then built into layers the two ways the game builds them (complete, and as shells
// completed later), and a few cells are edited, so that the builders meet whatever the parser lets through.
#include "FuzzTextureSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLTMXLayer.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTiledMap.h"
#include "platform/core/AutoreleasePool.h"

#include <string_view>

namespace {

// Tileset images are not read from wherever the input names them: every tileset is pointed at this one
// small texture, which is in the cache from the start.
constexpr const char* kTilesImage = "fuzz-tiles.png";

void checkLayer(VLTMXLayer& layer, bool complete) {
    VLTextureAtlas* atlas = layer.textureAtlas();
    if (complete && (!atlas || atlas->totalQuads() != layer.atlasIndexArray().size()))
        __builtin_trap();
    const CGSize size = layer.layerSize();
    // Cells along the diagonal and one outside the layer: read, made into sprites, edited.
    for (float i = -1; i < 4; ++i) {
        const CGPoint cell{i, i};
        const std::uint32_t gid = layer.tileGIDAt(cell);
        if ((i < 0 || i >= size.width || i >= size.height) && gid != 0)
            __builtin_trap();
        if (!complete)
            continue;
        (void)layer.tileAt(cell);
        layer.setTileGID(gid + 1, cell, kVLTMXTileDiagonalFlag);
        layer.removeTileAt(cell);
        if (atlas->totalQuads() != layer.atlasIndexArray().size())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzOpenWindowWithTexture(kTilesImage, 40, 24);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AutoreleasePool pool;
    VLTMXMapInfo* info =
        VLTMXMapInfo::formatWithXML(std::string_view(reinterpret_cast<const char*>(data), size), "");
    if (!info)
        return 0;
    for (const RefPtr<VLTMXLayerInfo>& layer : info->layers()) {
        const std::size_t cells =
            std::size_t(layer->layerSize().width) * std::size_t(layer->layerSize().height);
        if (layer->tileCount() != cells)
            __builtin_trap();
    }
    for (const RefPtr<VLTMXTilesetInfo>& tileset : info->tilesets())
        tileset->setSourceImage(kTilesImage);

    // Complete layers straight away.
    auto complete = RefPtr<VLTMXTiledMap>::make();
    if (complete->buildWithMapInfo(info, false))
        for (const RefPtr<VLNode>& child : complete->children())
            checkLayer(static_cast<VLTMXLayer&>(*child), true);

    // Shells first, completed afterwards (a shell shares its cells with the complete layer above, as a
    // second build of one parsed map does).
    auto shells = RefPtr<VLTMXTiledMap>::make();
    if (shells->buildWithMapInfo(info, true)) {
        bool optimise = false;
        for (const RefPtr<VLNode>& child : shells->children()) {
            auto& layer = static_cast<VLTMXLayer&>(*child);
            checkLayer(layer, false);
            if (layer.initWithTilesetImage(kTilesImage, optimise = !optimise))
                checkLayer(layer, true);
        }
    }
    return 0;
}
