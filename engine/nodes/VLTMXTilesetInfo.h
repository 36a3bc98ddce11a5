#pragma once
#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"
#include <cstdint>
#include <string>

// One tileset of a TMX map: which GIDs it covers, how its image is cut into tiles, and where the image is.
class VLTMXTilesetInfo : public Ref {
public:
    // The tile's rectangle in pixels of the tileset image. Empty for a GID below `firstGid`, while the image
    // size is unknown or narrower than a tile, and for a tile that would lie below the bottom of the image:
    // such a tile draws nothing instead of sampling whatever the texture holds there.
    CGRect rectForGID(std::uint32_t gid) const;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    std::uint32_t firstGid() const { return _firstGid; }
    void setFirstGid(std::uint32_t gid) { _firstGid = gid; }
    CGSize tileSize() const { return _tileSize; }
    void setTileSize(CGSize size) { _tileSize = size; }
    std::uint32_t spacing() const { return _spacing; }
    void setSpacing(std::uint32_t spacing) { _spacing = spacing; }
    std::uint32_t margin() const { return _margin; }
    void setMargin(std::uint32_t margin) { _margin = margin; }
    const std::string& sourceImage() const { return _sourceImage; }
    void setSourceImage(std::string path) { _sourceImage = std::move(path); }
    // Pixels; the tile layer fills it in from the loaded texture.
    CGSize imageSize() const { return _imageSize; }
    void setImageSize(CGSize size) { _imageSize = size; }
    CGPoint tileOffset() const { return _tileOffset; }
    // Also moves the anchor point tile sprites use, so that the offset is applied by the anchor.
    void setTileOffset(CGPoint offset);
    CGPoint tileAnchorPoint() const { return _tileAnchorPoint; }

private:
    std::string _name;
    std::uint32_t _firstGid = 0;
    CGSize _tileSize;
    std::uint32_t _spacing = 0;
    std::uint32_t _margin = 0;
    std::string _sourceImage;
    CGSize _imageSize;
    CGPoint _tileOffset;
    CGPoint _tileAnchorPoint;
};
