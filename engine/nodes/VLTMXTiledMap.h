#pragma once
#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class VLTMXLayer;
class VLTMXLayerInfo;
class VLTMXObjectGroup;
class VLTMXTilesetInfo;

// The node of a whole TMX map: one VLTMXLayer child per visible layer (z and tag count visible layers from
// 0), plus the map's object groups and properties for look-ups. With the empty-shell flag the layers are
// built as shells without texture, to be completed later with VLTMXLayer::initWithTilesetImage.
class VLTMXTiledMap : public VLNode {
public:
    // A layer counting more tiles than this marks the map for preloading.
    static constexpr std::uint32_t kPreloadTileCount = 290;

    // Null (with a log line) when the file is unreadable or malformed, or a tileset image is missing.
    [[nodiscard]] static VLTMXTiledMap* tiledMapWithTMXFile(const std::string& file, bool emptyShell = false);
    [[nodiscard]] static VLTMXTiledMap* tiledMapWithXML(std::string_view xml, const std::string& resourcePath,
                                                        bool emptyShell = false);

    [[nodiscard]] bool initWithTMXFile(const std::string& file, bool emptyShell);
    [[nodiscard]] bool initWithXML(std::string_view xml, const std::string& resourcePath, bool emptyShell);
    bool buildWithMapInfo(VLTMXMapInfo* mapInfo, bool emptyShell);
    // Null when the layer's tileset image cannot be loaded.
    VLTMXLayer* parseLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo, bool emptyShell);
    // The last tileset whose first GID some tile of the layer reaches; stores the layer's tile count.
    VLTMXTilesetInfo* tilesetForLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo);

    VLTMXLayer* layerNamed(std::string_view name) const;
    VLTMXObjectGroup* objectGroupNamed(std::string_view name) const;
    const platform::PropertyValue* propertyNamed(std::string_view name) const;
    const platform::PropertyValue::Dictionary* propertiesForGID(std::uint32_t gid) const;

    CGSize mapSize() const { return _mapSize; }
    CGSize tileSize() const { return _tileSize; }
    int mapOrientation() const { return _mapOrientation; }
    std::vector<RefPtr<VLTMXObjectGroup>>& objectGroups() { return _objectGroups; }
    platform::PropertyValue::Dictionary& properties() { return _properties; }
    bool QVisPreload() const { return _QVisPreload; }
    void setQVisPreload(bool preload) { _QVisPreload = preload; }

private:
    CGSize _mapSize;
    CGSize _tileSize;
    int _mapOrientation = 0;
    std::vector<RefPtr<VLTMXObjectGroup>> _objectGroups;
    platform::PropertyValue::Dictionary _properties;
    VLTMXMapInfo::TileProperties _tileProperties;
    bool _QVisPreload = false;
};
