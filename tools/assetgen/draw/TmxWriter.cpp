/*
 * Turns a TmxMap into TMX text by appending to one string from top to bottom, so the order of the
 * loops in write is the order of the elements in the file. The helpers for properties, tilesets
 * and layers take the indent of their place in the tree. Cell data goes through encodeLayer, which
 * lays the GIDs out as bytes, compresses them and returns base64. A tileset with a source is only
 * referred to by the map, so its own file needs a separate call of writeTileset.
 */
#include "tools/assetgen/draw/TmxWriter.h"

#include "tools/assetgen/draw/PlistWriter.h"

#include <stdexcept>
#include <zlib.h>

namespace assetgen {

namespace {

// The leading space lets calls be chained straight after an element name. Only the value is
// escaped, so the name must already be plain text.
std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + PlistWriter::escape(value) + "\"";
}

// Takes int and std::uint32_t alike: both widen to long long without loss, so a large GID cannot
// turn negative.
std::string attribute(const char* name, long long value) {
    return attribute(name, std::to_string(value));
}

void writeProperties(std::string& out, const TmxMap::Properties& properties, const std::string& indent) {
    // An empty list writes nothing at all, not an empty element, so callers need no check of their
    // own.
    if (properties.empty())
        return;
    out += indent + "<properties>\n";
    for (const auto& [name, value] : properties)
        out += indent + " <property" + attribute("name", name) + attribute("value", value) + "/>\n";
    out += indent + "</properties>\n";
}

// The tileset element with everything inside it; `firstGid` is left out of a tileset file.
void writeTilesetElement(std::string& out, const TmxMap::Tileset& set, bool withFirstGid,
                         const std::string& indent) {
    out += indent + "<tileset" + (withFirstGid ? attribute("firstgid", set.firstGid) : std::string()) +
           attribute("name", set.name) + attribute("tilewidth", set.tileWidth) +
           attribute("tileheight", set.tileHeight) + ">\n";
    writeProperties(out, set.properties, indent + " ");
    out += indent + " <image" + attribute("source", set.image) + attribute("width", set.imageWidth) +
           attribute("height", set.imageHeight) + "/>\n";
    for (const auto& [id, properties] : set.tileProperties) {
        out += indent + " <tile" + attribute("id", id) + ">\n";
        writeProperties(out, properties, indent + "  ");
        out += indent + " </tile>\n";
    }
    out += indent + "</tileset>\n";
}

void writeLayer(std::string& out, const TmxMap& map, const TmxMap::Layer& layer, const std::string& indent) {
    // Widening before the multiplication keeps a large map from overflowing int. A 20 x 15 map
    // wants exactly 300 GIDs, and a mismatch throws before this layer adds any text.
    if (layer.gids.size() != std::size_t(map.width) * std::size_t(map.height))
        throw std::invalid_argument("layer '" + layer.name + "' does not hold width x height cells");
    out += indent + "<layer" + attribute("name", layer.name) + attribute("width", map.width) +
           attribute("height", map.height) + (layer.visible ? "" : attribute("visible", "0")) + ">\n";
    writeProperties(out, layer.properties, indent + " ");
    out += indent + " <data encoding=\"base64\" compression=\"zlib\">\n" + indent + "  " +
           TmxWriter::encodeLayer(layer.gids) + "\n" + indent + " </data>\n" + indent + "</layer>\n";
}

} // namespace

std::string TmxWriter::writeTileset(const TmxMap::Tileset& tileset) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    writeTilesetElement(out, tileset, false, "");
    return out;
}

std::string TmxWriter::encodeLayer(const std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(gids.size() * 4);
    // Lowest byte first, whatever the host's byte order: 0x80000001 becomes 01 00 00 80, so the
    // flip flags land in the fourth byte.
    for (std::uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(gid >> shift));
    // packedSize works both ways: it tells compress2 how much room there is, here zlib's worst
    // case, and comes back as the number of bytes written, to which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress a layer");
    packed.resize(packedSize);
    return PlistWriter::base64(packed);
}

std::string TmxWriter::write(const TmxMap& map) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\"" +
                      attribute("orientation", "orthogonal") + attribute("width", map.width) +
                      attribute("height", map.height) + attribute("tilewidth", map.tileWidth) +
                      attribute("tileheight", map.tileHeight) + ">\n";
    writeProperties(out, map.properties, " ");
    for (const TmxMap::Tileset& set : map.tilesets) {
        // The firstgid is written in both branches, since it belongs to the map and not to the
        // tileset's own file.
        if (set.source.empty())
            writeTilesetElement(out, set, true, " ");
        else
            out +=
                " <tileset" + attribute("firstgid", set.firstGid) + attribute("source", set.source) + "/>\n";
    }
    for (const TmxMap::Layer& layer : map.layers)
        writeLayer(out, map, layer, " ");
    // Layers inside a group go through the same writeLayer, so they too must hold the map's width
    // x height cells.
    for (const TmxMap::Group& group : map.groups) {
        out += " <group" + attribute("name", group.name) + ">\n";
        writeProperties(out, group.properties, "  ");
        for (const TmxMap::Layer& layer : group.layers)
            writeLayer(out, map, layer, "  ");
        out += " </group>\n";
    }
    for (const TmxMap::ImageLayer& image : map.imageLayers)
        out += " <imagelayer" + attribute("name", image.name) + ">\n  <image" +
               attribute("source", image.image) + "/>\n </imagelayer>\n";
    for (const TmxMap::ObjectGroup& group : map.objectGroups) {
        out += " <objectgroup" + attribute("name", group.name) + ">\n";
        for (const TmxMap::Object& object : group.objects)
            out += "  <object" + attribute("name", object.name) + attribute("type", object.type) +
                   attribute("x", object.x) + attribute("y", object.y) + attribute("width", object.width) +
                   attribute("height", object.height) + "/>\n";
        out += " </objectgroup>\n";
    }
    return out + "</map>\n";
}

} // namespace assetgen
