#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// A tile map as the engine reads it: orthogonal, tile data in base64 over zlib, properties as name and value
// strings. Everything a generated map needs, nothing more; groups and image layers are written for maps
// that show what the engine skips.
struct TmxMap {
    using Properties = std::vector<std::pair<std::string, std::string>>;

    struct Tileset {
        std::string name;
        std::uint32_t firstGid = 1;
        // When set, the tileset is a file of its own (written by writeTileset), named relative to the map,
        // and the map only refers to it.
        std::string source;
        int tileWidth = 0;
        int tileHeight = 0;
        std::string image; // file name, relative to the file the tileset is written in
        int imageWidth = 0;
        int imageHeight = 0;
        // Tile id (GID - firstGid) and its properties.
        std::vector<std::pair<int, Properties>> tileProperties;
        Properties properties;
    };

    struct Layer {
        std::string name;
        // Row by row from the top row; flip flags in the top three bits.
        std::vector<std::uint32_t> gids;
        bool visible = true;
        Properties properties;
    };

    struct Object {
        std::string name;
        std::string type;
        int x = 0;
        int y = 0; // from the top of the map, as the file stores it
        int width = 0;
        int height = 0;
    };

    struct ObjectGroup {
        std::string name;
        std::vector<Object> objects;
    };

    struct Group {
        std::string name;
        Properties properties;
        std::vector<Layer> layers;
    };

    struct ImageLayer {
        std::string name;
        std::string image; // relative to the map
    };

    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    Properties properties;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
    std::vector<ObjectGroup> objectGroups;
    // Written after the layers and before the object groups, in this order.
    std::vector<Group> groups;
    std::vector<ImageLayer> imageLayers;
};

class TmxWriter {
public:
    // The map's XML. Throws std::invalid_argument when a layer does not hold width x height cells.
    static std::string write(const TmxMap& map);
    // A tileset file (.tsx) for a tileset that a map names by `source`.
    static std::string writeTileset(const TmxMap::Tileset& tileset);
    // Little-endian GIDs, zlib-compressed, in base64.
    static std::string encodeLayer(const std::vector<std::uint32_t>& gids);
};

} // namespace assetgen
