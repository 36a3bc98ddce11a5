// tmxdump FILE...: prints what the engine reads from TMX maps (layers with their GIDs and flip flags,
// tilesets, object groups, properties), so that a map can be checked without running the game. A map that
// is not read whole (the game leaves a layer whose cells it cannot read empty, and goes on) is still
// printed as read, and the program exits with 1.
#include "engine/nodes/VLTMXMapInfo.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/CompilerWarnings.h"
#include "platform/core/Log.h"
#include "platform/core/ProgramEnd.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void printProperties(const char* indent, const platform::PropertyValue::Dictionary& properties) {
    for (const auto& [name, value] : properties)
        std::printf("%s%s = \"%s\"\n", indent, name.c_str(), value.toString().c_str());
}

// "12", "12H", "3HVD"; "." for an empty cell.
std::string cellText(std::uint32_t gid) {
    if (gid == 0)
        return ".";
    std::string text = std::to_string(gid & kVLTMXTileGIDMask);
    if (gid & kVLTMXTileHorizontalFlag)
        text += 'H';
    if (gid & kVLTMXTileVerticalFlag)
        text += 'V';
    if (gid & kVLTMXTileDiagonalFlag)
        text += 'D';
    return text;
}

const char* orientationName(int orientation) {
    switch (orientation) {
    case kVLTMXOrientationHex:
        return "hexagonal";
    case kVLTMXOrientationIso:
        return "isometric";
    default:
        return "orthogonal";
    }
}

void dump(const VLTMXMapInfo& info) {
    std::printf("map %s %gx%g tiles of %gx%g px\n", orientationName(info.orientation()), info.mapSize().width,
                info.mapSize().height, info.tileSize().width, info.tileSize().height);
    printProperties("  property ", info.properties());
    for (const RefPtr<VLTMXTilesetInfo>& set : info.tilesets())
        std::printf(
            "tileset \"%s\" firstgid %u tile %gx%g spacing %u margin %u offset (%g,%g) image \"%s\"\n",
            set->name().c_str(), set->firstGid(), set->tileSize().width, set->tileSize().height,
            set->spacing(), set->margin(), set->tileOffset().x, set->tileOffset().y,
            set->sourceImage().c_str());
    for (const auto& [gid, properties] : info.tileProperties()) {
        std::printf("tile %u\n", gid);
        printProperties("  property ", properties);
    }
    for (const RefPtr<VLTMXLayerInfo>& layer : info.layers()) {
        const auto width = std::size_t(layer->layerSize().width),
                   height = std::size_t(layer->layerSize().height);
        std::size_t used = 0;
        for (std::size_t i = 0; i < layer->tileCount(); ++i)
            used += layer->tiles()[i] != 0;
        std::printf("layer \"%s\" %zux%zu %s opacity %u offset (%g,%g), %zu tiles\n", layer->name().c_str(),
                    width, height, layer->visible() ? "visible" : "hidden", unsigned(layer->opacity()),
                    layer->offset().x, layer->offset().y, used);
        printProperties("  property ", layer->properties());
        for (std::size_t y = 0; y < height && layer->tiles(); ++y) {
            std::string row = "  ";
            // GCC sees the separator's copy into the joined string as overlapping it.
            WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
            for (std::size_t x = 0; x < width; ++x)
                row += (x ? " " : "") + cellText(layer->tiles()[x + y * width]);
            WKL_GCC_BOUNDS_FALSE_ALARM_END
            std::printf("%s\n", row.c_str());
        }
    }
    for (const RefPtr<VLTMXObjectGroup>& group : info.objectGroups()) {
        std::printf("objectgroup \"%s\" offset (%g,%g), %zu objects\n", group->groupName().c_str(),
                    group->positionOffset().x, group->positionOffset().y, group->objects().size());
        printProperties("  property ", group->properties());
        for (const VLTMXObjectGroup::Object& object : group->objects()) {
            std::printf("  object\n");
            printProperties("    ", object);
        }
    }
}

// "layer 'a' stays empty", "layers 'a', 'b' stay empty".
std::string unreadText(const std::vector<std::string>& layers) {
    std::string text = layers.size() == 1 ? "layer " : "layers ";
    for (std::size_t i = 0; i < layers.size(); ++i)
        text += (i ? ", '" : "'") + layers[i] + "'";
    return text + (layers.size() == 1 ? " stays empty" : " stay empty");
}

} // namespace

int main(int argc, char** argv) {
    // First, so that it ends last: a worker the engine's loaders start stops on whichever return leaves
    // main.
    const platform::ProgramEnd end;
    platform::Log::setProgramName("tmxdump");
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: tmxdump FILE.tmx...\n");
        return argc < 2 ? 2 : 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        AutoreleasePool pool;
        if (argc > 2)
            std::printf("== %s\n", argv[i]);
        // Names are files of the shell's folder here, not of the game's bundle.
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(argv[i], error);
        const VLTMXMapInfo* info = VLTMXMapInfo::formatWithTMXFile(error ? argv[i] : file.string());
        if (!info) {
            platform::Log::error("%s: not read", argv[i]);
            status = 1;
            continue;
        }
        dump(*info);
        if (!info->unreadLayers().empty()) {
            platform::Log::error("%s: not read whole: %s", argv[i], unreadText(info->unreadLayers()).c_str());
            status = 1;
        }
    }
    return status;
}
