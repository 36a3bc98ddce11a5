#pragma once

#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FastTMXLayer;
class VLTMXLayerInfo;
class VLTMXObjectGroup;
class VLTMXTilesetInfo;

// A course map drawn by FastTMXLayer: one layer child per visible layer of the file, z and tag counting the
// visible layers from 0. The scale limit is the smallest zoom the race shows the map at; each layer's window
// is made large enough for it. An empty-shell load reads cells and tilesets without any GL buffers, for the
// pixel-built objects.
//
// A file that cannot be read gives a map of size zero without layers (the parser's log line says why).
class FastTMXTiledMap : public VLNode {
public:
    [[nodiscard]] static FastTMXTiledMap* tiledMapWithTMXFile(const std::string& file);
    [[nodiscard]] static FastTMXTiledMap* tiledMapWithTMXFile(const std::string& file, float scaleLimit);

    FastTMXTiledMap();
    ~FastTMXTiledMap() override;

    bool initWithTMXFile(const std::string& file);
    bool initWithTMXFile(const std::string& file, float scaleLimit);
    bool initWithTMXFile(const std::string& file, float scaleLimit, bool superFastEmptyShellLoad);
    // The load after the parse, for a map read already (null gives the empty map).
    bool initWithMapInfo(VLTMXMapInfo* mapInfo, float scaleLimit, bool superFastEmptyShellLoad);

    FastTMXLayer* parseLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo, bool superFastEmptyShellLoad);
    // The last tileset, counting from the end, whose first gid some cell of the layer reaches; null when the
    // layer has no tile.
    VLTMXTilesetInfo* tilesetForLayer(VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo) const;

    FastTMXLayer* layerNamed(std::string_view name) const;
    VLTMXObjectGroup* objectGroupNamed(std::string_view name) const;
    VLTMXObjectGroup* groupNamed(std::string_view name) const { return objectGroupNamed(name); }
    const platform::PropertyValue* propertyNamed(std::string_view name) const;
    const platform::PropertyValue::Dictionary* propertiesForGID(std::uint32_t gid) const;

    CGSize mapSize() const { return mapSize_; }
    // Pixels, as the file gives it.
    CGSize tileSize() const { return tileSize_; }
    int mapOrientation() const { return mapOrientation_; }
    std::vector<RefPtr<VLTMXObjectGroup>>& objectGroups() { return objectGroups_; }
    void setObjectGroups(std::vector<RefPtr<VLTMXObjectGroup>> groups) { objectGroups_ = std::move(groups); }
    platform::PropertyValue::Dictionary& properties() { return properties_; }
    void setProperties(platform::PropertyValue::Dictionary properties) {
        properties_ = std::move(properties);
    }
    float scaleLimit() const { return mScaleLimit; }

private:
    CGSize mapSize_;
    CGSize tileSize_;
    int mapOrientation_ = 0;
    std::vector<RefPtr<VLTMXObjectGroup>> objectGroups_;
    platform::PropertyValue::Dictionary properties_;
    VLTMXMapInfo::TileProperties tileProperties_;
    float mScaleLimit = 1;
};
