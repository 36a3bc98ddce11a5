/*
 * Paints two small tile sheets and builds four tile maps in memory, then writes the sheets as PNG
 * and the maps as TMX text into one folder. Three of the maps start from a shared blank map that
 * already carries the common tileset, while the pixel map sets up its own sizes and sheet. The
 * builders share no state beyond constants, so the tile counts and image names in the maps must be
 * kept in step with the painted sheets by hand.
 */
#include "tools/assetgen/draw/TileRendererFixtures.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

// The image size given here, 128 x 16, has to match the canvas that tileset() paints.
TmxMap::Tileset tilesTileset() {
    TmxMap::Tileset set;
    set.name = "tiles";
    set.tileWidth = set.tileHeight = TileRendererFixtures::kTile;
    set.image = "tiles.png";
    set.imageWidth = TileRendererFixtures::kTile * TileRendererFixtures::kTiles;
    set.imageHeight = TileRendererFixtures::kTile;
    return set;
}

TmxMap blank(int width, int height) {
    TmxMap m;
    m.width = width;
    m.height = height;
    m.tileWidth = m.tileHeight = TileRendererFixtures::kTile;
    m.tilesets.push_back(tilesTileset());
    return m;
}

TmxMap::Layer layer(const char* name, std::vector<std::uint32_t> gids, bool visible = true) {
    TmxMap::Layer l;
    l.name = name;
    l.gids = std::move(gids);
    l.visible = visible;
    return l;
}

// A null argument leaves its property out altogether, which is how a chain gets a frame with no
// successor.
TmxMap::Properties frame(const char* next, const char* delay) {
    TmxMap::Properties p;
    if (next)
        p.emplace_back("Next", next);
    if (delay)
        p.emplace_back("Delay", delay);
    return p;
}

} // namespace

PixelCanvas TileRendererFixtures::tileset() {
    PixelCanvas sheet(kTile * kTiles, kTile);
    const int h = kTile / 2;
    // Four quadrants, top-left to bottom-right as the image stores them.
    sheet.fillRect(0, 0, h, h, P::kHullRed);
    sheet.fillRect(h, 0, h, h, P::kWindowLight);
    sheet.fillRect(0, h, h, h, P::kMidWater);
    sheet.fillRect(h, h, h, h, P::kHullWhite);
    // The frames: a flat colour each, framed in ink and numbered by dots, so a viewer can tell them apart.
    const std::array<Color, kTiles - 1> colours{P::kSkyAmber, P::kSkyRose,  P::kGlint,  P::kWindshield,
                                                P::kFoam,     P::kSkyCoral, P::kSunGlow};
    for (int i = 1; i < kTiles; ++i) {
        const int x = i * kTile;
        sheet.fillRect(x, 0, kTile, kTile, colours[std::size_t(i - 1)]);
        sheet.strokeRect(x, 0, kTile, kTile, P::kOutline);
        // Tile i gets i + 1 dots, which is its gid, six to a row: gid 8 has six dots and then two
        // below.
        for (int dot = 0; dot <= i; ++dot)
            sheet.set(x + 2 + (dot % 6) * 2, 2 + (dot / 6) * 2, P::kOutline);
    }
    return sheet;
}

TmxMap TileRendererFixtures::flips() {
    TmxMap m = blank(8, 2);
    std::vector<std::uint32_t> gids(16, 0);
    // Cells run row by row from the top, so index 0 is the top-left cell and the bottom row starts
    // at 8. Flags are OR-ed into the gid's high bits, making this cell 0x81000005.
    gids[0] = 5 | kFlips[1] | kGhost;
    for (int i = 0; i < 8; ++i)
        gids[std::size_t(8 + i)] = 1 | kFlips[i];
    m.layers.push_back(layer("layer", gids));
    return m;
}

TmxMap TileRendererFixtures::anim() {
    TmxMap m = blank(4, 2);
    // This reference points into the tilesets vector, so adding a tileset while it is in use could
    // leave it dangling.
    auto& props = m.tilesets[0].tileProperties;
    // Ids are gids less one.
    props.push_back({1, frame("3", "0.5")});
    // The key is an id but "Next" holds a gid: id 2 is gid 3, and its "2" leads back to gid 2,
    // closing the loop.
    props.push_back({2, frame("2", "0.25")});
    props.push_back({3, frame("5", "0.5")});
    props.push_back({4, frame("6", "0.25")});
    props.push_back({5, frame(nullptr, "1.0")});
    props.push_back({6, frame("8", "0.5")});
    m.layers.push_back(layer("layer", {2, 4, 7, 1, 2, 4, 7, 1}));
    return m;
}

TmxMap TileRendererFixtures::layers() {
    TmxMap m = blank(3, 2);
    m.layers.push_back(layer("back", {1, 0, 0, 0, 0, 2}));
    // Fills every cell, including two that both visible layers leave at 0, so drawing it by
    // mistake would show.
    m.layers.push_back(layer("hidden", {3, 3, 3, 3, 3, 3}, false));
    m.layers.push_back(layer("layer", {0, 4, 0, 0, 5, 0}));
    return m;
}

TmxMap TileRendererFixtures::pixels() {
    TmxMap m;
    m.width = 5;
    m.height = 4;
    m.tileWidth = kPixelWidth;
    m.tileHeight = kPixelHeight;
    TmxMap::Tileset set;
    set.name = "pixels";
    set.tileWidth = kPixelWidth;
    set.tileHeight = kPixelHeight;
    set.image = "pixels.png";
    set.imageWidth = 4 * kPixelWidth;
    set.imageHeight = kPixelHeight;
    m.tilesets.push_back(set);
    std::vector<std::uint32_t> gids;
    // Four gids over rows of five shift the pattern by one each row: 1 2 3 4 1, then 2 3 4 1 2.
    for (int i = 0; i < m.width * m.height; ++i)
        gids.push_back(std::uint32_t(1 + i % 4));
    m.layers.push_back(layer("layer", gids));
    return m;
}

void TileRendererFixtures::write(BundleWriter& bundle) {
    bundle.writePng("fixtures/tiles/tiles.png", tileset().image());
    PixelCanvas pixelSheet(4 * kPixelWidth, kPixelHeight);
    // One ink per gid in pixels(); a change in their number must also reach the sheet width and
    // the modulus there.
    const std::array<Color, 4> inks{P::kHullWhite, P::kHullRed, P::kWindshield, P::kChrome};
    for (int i = 0; i < 4; ++i)
        pixelSheet.fillRect(i * kPixelWidth, 0, kPixelWidth, kPixelHeight, inks[std::size_t(i)]);
    bundle.writePng("fixtures/tiles/pixels.png", pixelSheet.image());
    bundle.writeText("fixtures/tiles/flips.tmx", TmxWriter::write(flips()));
    bundle.writeText("fixtures/tiles/anim.tmx", TmxWriter::write(anim()));
    bundle.writeText("fixtures/tiles/layers.tmx", TmxWriter::write(layers()));
    bundle.writeText("fixtures/tiles/pixels.tmx", TmxWriter::write(pixels()));
}

} // namespace assetgen
