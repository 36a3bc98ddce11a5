#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

// A tile map as the engine reads it: orthogonal, tile data in base64 over zlib, properties as name and value
// strings. Everything a generated map needs, nothing more.
struct TmxMap {
    using Properties = std::vector<std::pair<std::string, std::string>>;

    struct Tileset {
        std::string name;
        std::uint32_t firstGid = 1;
        int tileWidth = 0;
        int tileHeight = 0;
        std::string image; // file name beside the map
        int imageWidth = 0;
        int imageHeight = 0;
        // Tile id (GID - firstGid) and its properties.
        std::vector<std::pair<int, Properties>> tileProperties;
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

    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    Properties properties;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
    std::vector<ObjectGroup> objectGroups;
};

class TmxWriter {
public:
    // The map's XML. Throws std::invalid_argument when a layer does not hold width x height cells.
    static std::string write(const TmxMap& map);
    // Little-endian GIDs, zlib-compressed, in base64.
    static std::string encodeLayer(const std::vector<std::uint32_t>& gids);
};

} // namespace assetgen
