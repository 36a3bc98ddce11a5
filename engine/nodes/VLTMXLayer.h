#pragma once
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLTMXLayerInfo.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include <cstdint>
#include <string>
#include <vector>

class VLSprite;
class VLTMXMapInfo;
class VLTMXTilesetInfo;

// One layer of a TMX map drawn as quads of one tileset texture in one batch. Tiles are not nodes: a single
// stamp sprite writes each tile's quad into the atlas, and a real sprite exists only for a tile someone
// asked for through tileAt(). `_atlasIndexArray` (sorted) says which cell owns which quad, so that tiles can
// be set and removed at run time.
//
// Cell positions are (column from the left, row from the top). Cells outside the layer read as empty and
// edits to them are ignored.
class VLTMXLayer : public VLSpriteBatchNode {
public:
    [[nodiscard]] static VLTMXLayer* layerWithTilesetInfo(VLTMXTilesetInfo* tileset,
                                                          VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo);
    [[nodiscard]] static VLTMXLayer* layerWithEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                                         VLTMXMapInfo* mapInfo);

    VLTMXLayer();
    ~VLTMXLayer() override;

    // False (with a log line naming the image) when the tileset's image cannot be loaded.
    [[nodiscard]] bool initWithTilesetInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                           VLTMXMapInfo* mapInfo);
    // A layer that knows its cells, size and position but has no texture and no quads yet.
    [[nodiscard]] bool initWithEmptyShell(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo,
                                          VLTMXMapInfo* mapInfo);
    // Completes a shell with its tileset image; false when the layer counts no tiles or the image cannot
    // be loaded (the shell is then left as it was).
    [[nodiscard]] bool initWithTilesetImage(const std::string& image, bool optimise);
    void setupTiles();
    void releaseMap();

    // The tile's sprite, made on first request; null for an empty cell.
    VLSprite* tileAt(CGPoint position);
    // The GID without flags; the flags go to `flags` when given.
    std::uint32_t tileGIDAt(CGPoint position, std::uint32_t* flags = nullptr) const;
    // Places, replaces or (GID 0) removes a tile.
    void setTileGID(std::uint32_t gid, CGPoint position, std::uint32_t flags = 0);
    void removeTileAt(CGPoint position);

    // Points.
    CGPoint positionAt(CGPoint position) const;
    // Pixels.
    CGPoint positionForOrthoAt(CGPoint position) const;
    CGPoint positionForIsoAt(CGPoint position) const;
    CGPoint positionForHexAt(CGPoint position) const;
    CGPoint calculateLayerOffset(CGPoint offset) const;
    int vertexZForPos(CGPoint position) const;
    const platform::PropertyValue* propertyNamed(std::string_view name) const;
    // Applies "vl_vertexz" ("automatic" or a number) and "vl_alpha_func".
    void parseInternalProperties();

    // The building steps; each stamp operation returns the stamp sprite, or null when the atlas is full.
    VLSprite* reusedTileWithRect(CGRect rect);
    void setupTileSprite(VLSprite* sprite, CGPoint position, std::uint32_t gid);
    VLSprite* appendTileForGID(std::uint32_t gid, CGPoint position);
    VLSprite* insertTileForGID(std::uint32_t gid, CGPoint position);
    VLSprite* updateTileForGID(std::uint32_t gid, CGPoint position);
    static constexpr std::uint32_t kNoAtlasIndex = 0xFFFFFFFF;
    // The quad position of a cell that has one, else kNoAtlasIndex.
    std::uint32_t atlasIndexForExistantZ(std::uint32_t z) const;
    std::uint32_t atlasIndexForNewZ(std::uint32_t z) const;

    using VLSpriteBatchNode::addChild;
    // Children arise only through tileAt().
    void addChild(VLNode* child, int z, int tag) override;
    // Removing a tile sprite empties its cell.
    void removeChild(VLNode* child, bool cleanup = true) override;

    VLTMXTilesetInfo* tileset() const { return _tileset.get(); }
    void setTileset(VLTMXTilesetInfo* tileset);
    const std::string& layerName() const { return _layerName; }
    void setLayerName(std::string name) { _layerName = std::move(name); }
    CGSize layerSize() const { return _layerSize; }
    void setLayerSize(CGSize size) { _layerSize = size; }
    CGSize mapTileSize() const { return _mapTileSize; }
    void setMapTileSize(CGSize size) { _mapTileSize = size; }
    unsigned layerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(unsigned orientation) { _layerOrientation = orientation; }
    platform::PropertyValue::Dictionary& properties() { return _properties; }
    std::uint32_t* tiles() const { return _tiles && !_tiles->empty() ? _tiles->data() : nullptr; }
    // Must hold layerSize width x height cells to be used.
    void setTiles(VLTMXTiles tiles) { _tiles = std::move(tiles); }
    std::uint8_t layerOpacity() const { return _opacity; }
    const std::vector<std::uint32_t>& atlasIndexArray() const { return _atlasIndexArray; }
    bool useAutomaticVertexZ() const { return _useAutomaticVertexZ; }
    int vertexZvalue() const { return _vertexZvalue; }

private:
    // Common part of both initialisers, after the batch is set up.
    void takeLayerInfo(VLTMXTilesetInfo* tileset, VLTMXLayerInfo* layerInfo, VLTMXMapInfo* mapInfo);
    // The cell index of a position inside the layer, or false.
    bool cellIndex(CGPoint position, std::uint32_t& z) const;
    CGRect rectInPointsForGID(std::uint32_t gid) const;
    void setContentSizeFromTiles();
    // Moves the atlas index of every tile sprite at or above `from` by `delta`.
    void shiftChildAtlasIndexes(std::uint32_t from, int delta);

    RefPtr<VLTMXTilesetInfo> _tileset;
    std::string _layerName;
    CGSize _layerSize;
    CGSize _mapTileSize;
    unsigned _layerOrientation = 0;
    platform::PropertyValue::Dictionary _properties;
    VLTMXTiles _tiles;
    std::uint8_t _opacity = 255;
    std::uint32_t _minGID = 0;
    std::uint32_t _maxGID = 0;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    RefPtr<VLSprite> _reusedTile;
    std::vector<std::uint32_t> _atlasIndexArray;
    RefPtr<VLTMXLayerInfo> _layerInfo;
    RefPtr<VLTMXMapInfo> _mapInfo;
    bool _QVOptim = false;
};
