/*
 * Builds a map node from a parsed TMX description. The factories and the shorter init overloads
 * all end in initWithMapInfo, which copies the map-wide values and then asks parseLayer for one
 * FastTMXLayer child per visible layer. parseLayer picks a single tileset for the whole layer
 * through tilesetForLayer and hands the scale limit on. The lookups by name or gid afterwards read
 * only what that load stored, and answer null when nothing matches.
 */
#include "race/course/FastTMXTiledMap.h"

#include "engine/nodes/VLTMXLayerInfo.h"
#include "engine/nodes/VLTMXObjectGroup.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "race/course/FastTMXLayer.h"

#include <algorithm>

FastTMXTiledMap* FastTMXTiledMap::tiledMapWithTMXFile(const std::string& file) {
    return tiledMapWithTMXFile(file, 1.0f);
}

FastTMXTiledMap* FastTMXTiledMap::tiledMapWithTMXFile(const std::string& file, float scaleLimit) {
    auto* map = newAutoreleased<FastTMXTiledMap>();
    // An unreadable file still gives a map here, since initWithMapInfo returns true for a null
    // description; callers tell it by the zero size and the absent layers, not by null.
    return map->initWithTMXFile(file, scaleLimit) ? map : nullptr;
}

FastTMXTiledMap::FastTMXTiledMap() = default;
FastTMXTiledMap::~FastTMXTiledMap() = default;

bool FastTMXTiledMap::initWithTMXFile(const std::string& file) {
    return initWithTMXFile(file, 1.0f, false);
}

bool FastTMXTiledMap::initWithTMXFile(const std::string& file, float scaleLimit) {
    return initWithTMXFile(file, scaleLimit, false);
}

bool FastTMXTiledMap::initWithTMXFile(const std::string& file, float scaleLimit,
                                      bool superFastEmptyShellLoad) {
    return initWithMapInfo(VLTMXMapInfo::formatWithTMXFile(file), scaleLimit, superFastEmptyShellLoad);
}

bool FastTMXTiledMap::initWithMapInfo(VLTMXMapInfo* mapInfo, float scaleLimit, bool superFastEmptyShellLoad) {
    // Set before the layers are built, because parseLayer reads the member instead of taking the
    // limit as an argument.
    mScaleLimit = scaleLimit;
    setContentSize({0, 0});
    if (!mapInfo)
        return true;
    mapSize_ = mapInfo->mapSize();
    tileSize_ = mapInfo->tileSize();
    mapOrientation_ = mapInfo->orientation();
    objectGroups_ = mapInfo->objectGroups();
    properties_ = mapInfo->properties();
    tileProperties_ = mapInfo->tileProperties();
    int index = 0;
    for (const RefPtr<VLTMXLayerInfo>& layerInfo : mapInfo->layers()) {
        if (!layerInfo->visible())
            continue;
        // A layer that fails to build is skipped without using up an index, so z and tag stay
        // without gaps: if the second of three visible layers fails, the third gets 1.
        FastTMXLayer* layer = parseLayer(layerInfo.get(), mapInfo, superFastEmptyShellLoad);
        if (!layer)
            continue;
        addChild(layer, index, index);
        const CGSize size = contentSize(), layerSize = layer->contentSize();
        // Width and height grow separately: layers of 320x480 and 480x320 give a map of 480x480.
        setContentSize({std::max(size.width, layerSize.width), std::max(size.height, layerSize.height)});
        ++index;
    }
    return true;
}

FastTMXLayer* FastTMXTiledMap::parseLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo,
                                          bool superFastEmptyShellLoad) {
    VLTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    auto* layer = newAutoreleased<FastTMXLayer>();
    const bool built = superFastEmptyShellLoad
                           ? layer->superCrazyInitEmptyShell(tileset, layerInfo, mapInfo, mScaleLimit)
                           : layer->initWithTilesetInfo(tileset, layerInfo, mapInfo, mScaleLimit);
    if (!built)
        return nullptr;
    // The cells are the layer's now; the description only shares them until it goes.
    layerInfo->setOwnTiles(false);
    layer->setupTiles();
    return layer;
}

// Tilesets are tried from the last to the first, and one reached cell is enough. With first gids 1
// and 101, cells {5, 120} choose the second tileset and {5, 40} the first. Cell 0 means no tile,
// and the mask keeps only the gid part of a cell before the comparison.
VLTMXTilesetInfo* FastTMXTiledMap::tilesetForLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo) const {
    const std::uint32_t* cells = layerInfo->tiles();
    const std::size_t count = layerInfo->tileCount();
    if (!cells)
        return nullptr;
    const auto& tilesets = mapInfo->tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        const std::uint32_t first = (*it)->firstGid();
        for (std::size_t i = 0; i < count; ++i)
            if (cells[i] != 0 && (cells[i] & FastTMXLayer::kGIDMask) >= first)
                return it->get();
    }
    return nullptr;
}

FastTMXLayer* FastTMXTiledMap::layerNamed(std::string_view name) const {
    for (const RefPtr<VLNode>& child : children())
        if (auto* layer = dynamic_cast<FastTMXLayer*>(child.get()); layer && layer->layerName() == name)
            return layer;
    return nullptr;
}

VLTMXObjectGroup* FastTMXTiledMap::objectGroupNamed(std::string_view name) const {
    for (const RefPtr<VLTMXObjectGroup>& group : objectGroups_)
        if (group->groupName() == name)
            return group.get();
    return nullptr;
}

const platform::PropertyValue* FastTMXTiledMap::propertyNamed(std::string_view name) const {
    const auto found = properties_.find(name);
    return found != properties_.end() ? &found->second : nullptr;
}

// The pointer leads into this map's own table, so it must not be kept beyond the map's life.
const platform::PropertyValue::Dictionary* FastTMXTiledMap::propertiesForGID(std::uint32_t gid) const {
    const auto found = tileProperties_.find(gid);
    return found != tileProperties_.end() ? &found->second : nullptr;
}
