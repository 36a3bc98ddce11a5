#pragma once

#include "engine/core/textures/VLTGAImage.h"
#include "engine/nodes/VLAtlasNode.h"

#include <memory>
#include <string>
#include <unordered_map>

// A simple tile map whose map is a 24-bit TGA image: each pixel is a cell, and its red byte picks the tile
// from a tile sheet laid out in rows of equal items (0 leaves the cell empty). Every non-empty cell is one
// quad of the atlas, fixed when the map loads: cells can change their tile but not become non-empty.
class VLTileMapAtlas : public VLAtlasNode {
public:
    // A map file that does not load raises VLException "TileMapAtlasLoadTGA" ("TileMapAtas cannot load TGA
    // file"); the node is not built. Null (and a log line naming the file) when the tile sheet or a loaded
    // map cannot be used: a map that is not 24-bit, or a sheet with no whole tile in a row.
    [[nodiscard]] static VLTileMapAtlas* tileMapAtlasWithTileFile(const std::string& tile,
                                                                  const std::string& mapFile,
                                                                  unsigned tileWidth, unsigned tileHeight);
    [[nodiscard]] bool initWithTileFile(const std::string& tile, const std::string& mapFile,
                                        unsigned tileWidth, unsigned tileHeight);

    // The map, or null once released.
    const sImageTGA* tgaInfo() const { return _tgaInfo.get(); }
    int itemsToRender() const { return _itemsToRender; }

    // The cell's value; (0, 0, 0) outside the map or once the map is released.
    vlColor3B tileAt(CGPoint position) const;
    // Changes the tile of a non-empty cell inside the map; anything else is ignored.
    void setTile(vlColor3B tile, CGPoint position);
    // Frees the map; the quads already built stay drawn.
    void releaseMap();

    // The quad index of a cell, -1 for an empty cell or one outside the map.
    int atlasIndexForCell(int x, int y) const;

    void updateAtlasValues() override;

protected:
    bool loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    void updateAtlasValueAt(CGPoint position, vlColor3B value, unsigned index);

private:
    static std::string keyFor(int x, int y);
    const std::uint8_t* cell(int x, int y) const;

    std::unique_ptr<sImageTGA> _tgaInfo;
    std::unordered_map<std::string, int> _posToAtlasIndex;
    int _itemsToRender = 0;
};
