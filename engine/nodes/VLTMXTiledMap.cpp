/*
 * Builds a node tree from the parsed records of a TMX map. Both factories parse the input into a
 * VLTMXMapInfo, copy what later look-ups need, then make one child per visible layer, each with
 * the single tileset chosen for it. The map info is not kept as a member, so the look-ups at the
 * end read the node's own copies and its children. A layer that cannot be built fails the whole
 * map, and the factory then returns null.
 */
#include "engine/nodes/VLTMXTiledMap.h"

#include "engine/nodes/VLTMXLayer.h"
#include "engine/nodes/VLTMXLayerInfo.h"
#include "engine/nodes/VLTMXObjectGroup.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/Log.h"

#include <algorithm>

using platform::Log;

VLTMXTiledMap* VLTMXTiledMap::tiledMapWithTMXFile(const std::string& file, bool emptyShell) {
    auto* map = newAutoreleased<VLTMXTiledMap>();
    return map->initWithTMXFile(file, emptyShell) ? map : nullptr;
}

VLTMXTiledMap* VLTMXTiledMap::tiledMapWithXML(std::string_view xml, const std::string& resourcePath,
                                              bool emptyShell) {
    auto* map = newAutoreleased<VLTMXTiledMap>();
    return map->initWithXML(xml, resourcePath, emptyShell) ? map : nullptr;
}

bool VLTMXTiledMap::initWithTMXFile(const std::string& file, bool emptyShell) {
    // The size starts from zero because buildWithMapInfo only ever enlarges it.
    setContentSize({0, 0});
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithTMXFile(file);
    if (!info)
        return false;
    if (!buildWithMapInfo(info, emptyShell)) {
        Log::error("TMX %s: the map cannot be built", file.c_str());
        return false;
    }
    return true;
}

bool VLTMXTiledMap::initWithXML(std::string_view xml, const std::string& resourcePath, bool emptyShell) {
    setContentSize({0, 0});
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(xml, resourcePath);
    return info && buildWithMapInfo(info, emptyShell);
}

bool VLTMXTiledMap::buildWithMapInfo(VLTMXMapInfo* mapInfo, bool emptyShell) {
    _mapSize = mapInfo->mapSize();
    _tileSize = mapInfo->tileSize();
    _mapOrientation = mapInfo->orientation();
    _objectGroups = mapInfo->objectGroups();
    _properties = mapInfo->properties();
    _tileProperties = mapInfo->tileProperties();
    int index = 0;
    for (const RefPtr<VLTMXLayerInfo>& layerInfo : mapInfo->layers()) {
        // A hidden layer is passed over before the index advances, so visible, hidden, visible
        // gives children 0 and 1.
        if (!layerInfo->visible())
            continue;
        VLTMXLayer* child = parseLayer(layerInfo.get(), mapInfo, emptyShell);
        if (!child)
            return false;
        addChild(child, index, index);
        const CGSize childSize = child->contentSize();
        const CGSize size = contentSize();
        // Width and height grow separately: layers of 320x200 and 256x240 give a map of 320x240.
        setContentSize({std::max(size.width, childSize.width), std::max(size.height, childSize.height)});
        ++index;
    }
    return true;
}

VLTMXLayer* VLTMXTiledMap::parseLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo, bool emptyShell) {
    VLTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    VLTMXLayer* layer = emptyShell ? VLTMXLayer::layerWithEmptyShell(tileset, layerInfo, mapInfo)
                                   : VLTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    if (!layer)
        return nullptr;
    layerInfo->setOwnTiles(false);
    // A shell has no texture yet, so its tiles are not set up here.
    if (!emptyShell)
        layer->setupTiles();
    return layer;
}

// Walks the tilesets from last to first and keeps the first one that some non-empty cell reaches.
// With first GIDs 1 and 101 and cells 5 and 120, the second tileset is chosen, because 120 reaches
// 101. Bits outside the mask are dropped before comparing. A layer with no cells or only empty
// ones gets null.
VLTMXTilesetInfo* VLTMXTiledMap::tilesetForLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo) {
    const std::uint32_t* cells = layerInfo->tiles();
    const std::size_t cellCount = layerInfo->tileCount();
    std::uint32_t count = 0;
    VLTMXTilesetInfo* chosen = nullptr;
    const auto& tilesets = mapInfo->tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        const std::uint32_t first = (*it)->firstGid();
        for (std::size_t i = 0; cells && i < cellCount; ++i) {
            const std::uint32_t gid = cells[i];
            if (gid != 0 && (gid & kVLTMXTileGIDMask) >= first) {
                ++count;
                if (!chosen)
                    chosen = it->get();
            }
        }
    }
    layerInfo->setQVnbTiles(count);
    // The flag is only raised here, never lowered, so one layer above the limit marks the whole
    // map.
    if (count > kPreloadTileCount)
        _QVisPreload = true;
    return chosen;
}

VLTMXLayer* VLTMXTiledMap::layerNamed(std::string_view name) const {
    // Children of other node types may sit among the layers, so the cast filters them out; the
    // first match wins.
    for (const RefPtr<VLNode>& child : children())
        if (auto* layer = dynamic_cast<VLTMXLayer*>(child.get()); layer && layer->layerName() == name)
            return layer;
    return nullptr;
}

VLTMXObjectGroup* VLTMXTiledMap::objectGroupNamed(std::string_view name) const {
    for (const RefPtr<VLTMXObjectGroup>& group : _objectGroups)
        if (group->groupName() == name)
            return group.get();
    return nullptr;
}

const platform::PropertyValue* VLTMXTiledMap::propertyNamed(std::string_view name) const {
    auto found = _properties.find(name);
    return found != _properties.end() ? &found->second : nullptr;
}

const platform::PropertyValue::Dictionary* VLTMXTiledMap::propertiesForGID(std::uint32_t gid) const {
    // The key is the bare GID: nothing is masked off here, so a cell value with bits set outside
    // the mask finds no entry for its tile.
    auto found = _tileProperties.find(gid);
    return found != _tileProperties.end() ? &found->second : nullptr;
}
