#pragma once
#include "engine/core/base/VLGeometry.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Bits of a tile GID: three flip flags on top of a 29-bit tile number; 0 is an empty cell.
constexpr std::uint32_t kVLTMXTileHorizontalFlag = 0x80000000u;
constexpr std::uint32_t kVLTMXTileVerticalFlag = 0x40000000u;
constexpr std::uint32_t kVLTMXTileDiagonalFlag = 0x20000000u;
constexpr std::uint32_t kVLTMXFlippedAllFlags = 0xe0000000u;
constexpr std::uint32_t kVLTMXTileGIDMask = 0x1fffffffu;

// The GIDs of one layer, row by row from the top row (index x + y * width). Shared, so that the parsed
// record and the layer node built from it see and edit the same cells, and neither can free them under
// the other.
using VLTMXTiles = std::shared_ptr<std::vector<std::uint32_t>>;

// One parsed layer of a TMX map. Its tile array always holds width x height cells once parsed: cells whose
// data was missing or unreadable are empty (0), so every reader can walk the whole layer.
class VLTMXLayerInfo : public Ref {
public:
    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    // In tiles: width = columns, height = rows.
    CGSize layerSize() const { return _layerSize; }
    void setLayerSize(CGSize size) { _layerSize = size; }
    // Null for a record that was never given cells.
    std::uint32_t* tiles() const { return _tiles && !_tiles->empty() ? _tiles->data() : nullptr; }
    const VLTMXTiles& sharedTiles() const { return _tiles; }
    void setTiles(VLTMXTiles tiles) { _tiles = std::move(tiles); }
    std::size_t tileCount() const { return _tiles ? _tiles->size() : 0; }
    bool visible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    std::uint8_t opacity() const { return _opacity; }
    void setOpacity(std::uint8_t opacity) { _opacity = opacity; }
    // Whether the record is still the only keeper of its cells; the map builder clears it when it hands
    // them to a layer node. The cells themselves are shared and freed with their last keeper.
    bool ownTiles() const { return _ownTiles; }
    void setOwnTiles(bool own) { _ownTiles = own; }
    std::uint32_t minGID() const { return _minGID; }
    void setMinGID(std::uint32_t gid) { _minGID = gid; }
    std::uint32_t maxGID() const { return _maxGID; }
    void setMaxGID(std::uint32_t gid) { _maxGID = gid; }
    platform::PropertyValue::Dictionary& properties() { return _properties; }
    const platform::PropertyValue::Dictionary& properties() const { return _properties; }
    // In tiles.
    CGPoint offset() const { return _offset; }
    void setOffset(CGPoint offset) { _offset = offset; }
    // The tile count the map builder stores (cells counted once per tileset they reach).
    std::uint32_t QVnbTiles() const { return _QVnbTiles; }
    void setQVnbTiles(std::uint32_t count) { _QVnbTiles = count; }

private:
    std::string _name;
    CGSize _layerSize;
    VLTMXTiles _tiles;
    bool _visible = true;
    std::uint8_t _opacity = 255;
    bool _ownTiles = true;
    std::uint32_t _minGID = 100000;
    std::uint32_t _maxGID = 0;
    platform::PropertyValue::Dictionary _properties;
    CGPoint _offset;
    std::uint32_t _QVnbTiles = 0;
};
