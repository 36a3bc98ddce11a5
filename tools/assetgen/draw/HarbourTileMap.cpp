/*
 * Draws the harbour's tile sheet pixel by pixel, lays out one grid of tile numbers, and saves both
 * in two map formats. cells() is the one source of the layout: tga() writes its numbers out as
 * they are, while map() flips the rows and shifts the numbers for TMX. The tile numbers also fix
 * where paintTile() draws in the sheet, so the art, the grid and the tileset properties agree only
 * while they share the Tile enum. write() runs it all and puts the files at the paths that the
 * maps and tilesets use to name each other.
 */
#include "tools/assetgen/draw/HarbourTileMap.h"

#include "tools/assetgen/draw/Palette.h"

#include <utility>

namespace assetgen {

namespace {

using P = Palette;

// The sand and shore tiles dither these two in the same proportion, so the beach runs on from one
// to the other.
constexpr Color kHarbourSand = Color::hex(0xd9a066);
constexpr Color kHarbourSandShade = Color::hex(0xb06f4a);

// The top-left corner of a tile in the sheet.
struct Origin {
    int x, y;
};

// Tiles fill the sheet row by row: tile 10 is in column 2 of row 1, so its corner is at pixel (32,
// 16).
Origin harbourOrigin(int tile) {
    return {(tile % HarbourTileMap::kTilesPerRow) * HarbourTileMap::kTile,
            (tile / HarbourTileMap::kTilesPerRow) * HarbourTileMap::kTile};
}

// Fills a tile with water from row `top` down and leaves the rows above untouched, so that a
// waterline can sit inside the tile.
void water(PixelCanvas& c, Origin o, int top) {
    c.dither(o.x, o.y + top, 16, 16 - top, P::kDeepWater, P::kMidWater, 0.35);
    c.hline(o.x + 2, o.x + 6, o.y + top + 5, P::kLightWater);
    // The lower highlight is held to the tile's last row. With `top` at 6 it would fall on row 16,
    // which belongs to the tile below in the sheet.
    c.hline(o.x + 9, o.x + 13, o.y + top + 10 > o.y + 15 ? o.y + 15 : o.y + top + 10, P::kLightWater);
}

// Paints one tile in its place on the sheet. Later calls in a case cover earlier ones, so the
// background comes first and outlines and lights follow.
void paintTile(PixelCanvas& c, int tile) {
    const Origin o = harbourOrigin(tile);
    const int x = o.x, y = o.y;
    switch (tile) {
    case HarbourTileMap::kDeepWater:
        water(c, o, 0);
        break;
    case HarbourTileMap::kGlintWater:
        water(c, o, 0);
        c.hline(x + 4, x + 8, y + 7, P::kGlint);
        c.set(x + 11, y + 3, P::kFoam);
        c.hline(x + 10, x + 12, y + 4, P::kGlint);
        break;
    case HarbourTileMap::kSurface:
        // Water starts at row 6 under the foam line, and the glints ride one row above it; the
        // rows over them stay open for the sky.
        water(c, o, 6);
        c.hline(x, x + 15, y + 6, P::kFoam);
        c.hline(x + 3, x + 7, y + 5, P::kGlint);
        c.hline(x + 11, x + 14, y + 5, P::kGlint);
        break;
    case HarbourTileMap::kSand:
        c.dither(x, y, 16, 16, kHarbourSand, kHarbourSandShade, 0.2);
        break;
    case HarbourTileMap::kShore:
        // Six rows of water above ten of sand, because cells() puts this tile between the sand
        // below and the deep water above.
        c.dither(x, y, 16, 6, P::kMidWater, P::kLightWater, 0.4);
        c.dither(x, y + 6, 16, 10, kHarbourSand, kHarbourSandShade, 0.2);
        c.hline(x, x + 15, y + 6, P::kFoam);
        c.hline(x + 2, x + 9, y + 7, P::kFoam);
        break;
    case HarbourTileMap::kPlank:
        c.fillRect(x, y + 4, 16, 8, P::kWood);
        c.hline(x, x + 15, y + 4, P::kSkyRose);
        c.hline(x, x + 15, y + 11, P::kOutline);
        // Seams at columns 7 and 15 make boards of equal width, and the spacing carries on across
        // neighbouring tiles.
        c.vline(x + 7, y + 5, y + 10, P::kOutline);
        c.vline(x + 15, y + 5, y + 10, P::kOutline);
        break;
    case HarbourTileMap::kPost:
        water(c, o, 0);
        c.fillRect(x + 6, y, 4, 16, P::kWood);
        c.vline(x + 6, y, y + 15, P::kOutline);
        c.vline(x + 9, y, y + 15, P::kShadow);
        break;
    case HarbourTileMap::kRock:
        water(c, o, 8);
        c.fillEllipse(x + 8, y + 10, 7, 5, P::kStone);
        c.hline(x + 4, x + 10, y + 6, P::kSilhouetteLight);
        c.fillRect(x + 2, y + 12, 12, 2, P::kShadow);
        break;
    case HarbourTileMap::kBuoy:
        water(c, o, 0);
        c.fillRect(x + 5, y + 4, 6, 8, P::kHullRed);
        c.hline(x + 5, x + 10, y + 7, P::kHullWhite);
        c.fillRect(x + 7, y + 1, 2, 3, P::kOutline);
        c.set(x + 7, y, P::kWindowLight);
        c.hline(x + 3, x + 12, y + 12, P::kFoam);
        break;
    case HarbourTileMap::kHill:
        c.fillRect(x, y, 16, 16, P::kSilhouette);
        c.set(x + 4, y + 6, P::kWindowLight);
        c.set(x + 11, y + 10, P::kWindowLight);
        break;
    case HarbourTileMap::kHillTop:
        c.fillEllipse(x + 8, y + 16, 10, 10, P::kSilhouette);
        c.hline(x + 3, x + 12, y + 7, P::kSilhouetteLight);
        break;
    case HarbourTileMap::kTower:
        // Four bands of four rows start white and end red, so stacked tower tiles keep alternating
        // across their joints.
        for (int band = 0; band < 4; ++band)
            c.fillRect(x + 4, y + band * 4, 8, 4, band % 2 ? P::kHullRed : P::kHullWhite);
        c.vline(x + 4, y, y + 15, P::kOutline);
        c.vline(x + 11, y, y + 15, P::kOutline);
        break;
    case HarbourTileMap::kLamp:
        c.fillRect(x + 4, y + 12, 8, 4, P::kHullWhite);
        c.fillRect(x + 5, y + 6, 6, 6, P::kWindowLight);
        c.fillRect(x + 3, y + 4, 10, 2, P::kOutline);
        c.fillRect(x + 6, y + 1, 4, 3, P::kHullRed);
        // The glow is mixed with its own fully transparent colour, so that the sky shows through
        // on both sides of the lamp.
        c.dither(x, y + 6, 4, 4, P::kSunGlow.withAlpha(0), P::kSunGlow, 0.5);
        c.dither(x + 12, y + 6, 4, 4, P::kSunGlow.withAlpha(0), P::kSunGlow, 0.5);
        break;
    case HarbourTileMap::kCloud:
        c.fillEllipse(x + 5, y + 10, 5, 3, P::kSkyRose);
        c.fillEllipse(x + 10, y + 8, 5, 4, P::kSkyCoral);
        c.hline(x + 2, x + 14, y + 12, P::kSkyPlum);
        break;
    case HarbourTileMap::kStar:
        c.set(x + 7, y + 7, P::kSunCore);
        c.set(x + 6, y + 7, P::kSkyGold);
        c.set(x + 8, y + 7, P::kSkyGold);
        c.set(x + 7, y + 6, P::kSkyGold);
        c.set(x + 7, y + 8, P::kSkyGold);
        c.set(x + 12, y + 2, P::kSkyGold);
        break;
    default:
        break;
    }
}

} // namespace

PixelCanvas HarbourTileMap::sheet() {
    PixelCanvas c(kTilesPerRow * kTile, 2 * kTile);
    // Starts at 1 because tile 0 is kEmpty and its place in the sheet stays unpainted.
    for (int tile = 1; tile < 2 * kTilesPerRow; ++tile)
        paintTile(c, tile);
    return c;
}

std::vector<std::uint8_t> HarbourTileMap::cells() {
    std::vector<std::uint8_t> map(std::size_t(kMapWidth) * kMapHeight, kEmpty);
    // Ignores positions outside the map. A cell holds one tile, so a later put replaces an earlier
    // one: the sea must be laid before the pier, rock and buoys.
    auto put = [&](int x, int y, Tile t) {
        if (x >= 0 && y >= 0 && x < kMapWidth && y < kMapHeight)
            map[std::size_t(y) * kMapWidth + std::size_t(x)] = t;
    };
    for (int x = 0; x < kMapWidth; ++x) {
        put(x, 0, kSand);
        put(x, 1, kSand);
        put(x, 2, kShore);
        // Scatters glints in a fixed pattern, one in every five columns of a row and moving up a
        // row with each column: x 10, y 5 gives 85, a glint, and x 11, y 5 gives 92, plain water.
        for (int y = 3; y <= 8; ++y)
            put(x, y, (x * 7 + y * 3) % 5 == 0 ? kGlintWater : kDeepWater);
        put(x, 9, kSurface);
    }
    // Hills on the far shore with a lit window or two.
    for (int x = 2; x <= 12; ++x)
        put(x, 10, kHill);
    for (int x = 3; x <= 10; ++x)
        put(x, 11, kHillTop);
    // The pier from the left, on posts.
    for (int x = 0; x <= 9; ++x)
        put(x, 6, kPlank);
    // Posts replace the water laid above, and their tile paints its own water behind the wood.
    for (int x : {2, 5, 8})
        for (int y = 3; y <= 5; ++y)
            put(x, y, kPost);
    // The lighthouse on its rock.
    put(24, 9, kRock);
    put(23, 9, kRock);
    for (int y = 10; y <= 12; ++y)
        put(24, y, kTower);
    // The lighthouse fills column 24 from row 9 to row 13. map() marks the same cells with numbers
    // of its own, so moving it means changing both.
    put(24, 13, kLamp);
    for (auto [x, y] : {std::pair{14, 5}, std::pair{19, 7}, std::pair{27, 4}})
        put(x, y, kBuoy);
    for (auto [x, y] :
         {std::pair{6, 15}, std::pair{7, 15}, std::pair{16, 16}, std::pair{17, 16}, std::pair{26, 15}})
        put(x, y, kCloud);
    for (auto [x, y] : {std::pair{1, 18}, std::pair{9, 19}, std::pair{13, 17}, std::pair{21, 18},
                        std::pair{28, 19}, std::pair{4, 13}, std::pair{19, 14}, std::pair{29, 16}})
        put(x, y, kStar);
    return map;
}

std::vector<std::uint8_t> HarbourTileMap::tga() {
    // The 18-byte TGA header. Only the low bytes of width and height are set, which limits each to
    // 255, and the zero in the last byte means rows run from the bottom, the order cells() uses.
    std::vector<std::uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = std::uint8_t(kMapWidth);
    file[14] = std::uint8_t(kMapHeight);
    file[16] = 24;
    const std::vector<std::uint8_t> map = cells();
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Stored blue, green, red; only red picks the tile.
        file.push_back(0);
        file.push_back(0);
        file.push_back(map[i]);
    }
    return file;
}

namespace {

// Any scale but 2 gets the plain name, so another scale would share the file names of scale 1.
const char* suffix(int scale) {
    return scale == 2 ? "-hd" : "";
}

} // namespace

TmxMap::Tileset HarbourTileMap::tileset(int scale) {
    TmxMap::Tileset set;
    set.name = "harbour";
    set.tileWidth = set.tileHeight = kTile * scale;
    // The sheet lies one folder up, beside the TGA map that uses it too.
    set.image = std::string("../harbour_tiles") + suffix(scale) + ".png";
    // Must match the picture write() saves for this scale: 128 x 32 pixels, or 256 x 64 for scale
    // 2.
    set.imageWidth = kTile * kTilesPerRow * scale;
    set.imageHeight = kTile * 2 * scale;
    set.properties = {{"palette", "harbour at night"}};
    // Keyed by the tile's number in the sheet, not by GID: the buoy is 9 here but 10 in a map
    // layer.
    set.tileProperties = {{kBuoy, {{"kind", "buoy"}}}, {kLamp, {{"kind", "light"}}}};
    return set;
}

TmxMap HarbourTileMap::map(int scale) {
    TmxMap map;
    map.width = kMapWidth;
    map.height = kMapHeight;
    map.tileWidth = map.tileHeight = kTile * scale;
    map.properties = {{"title", "Harbour"}};
    TmxMap::Tileset set;
    set.firstGid = 1;
    // Relative to the map file, and the same path under "tilemap/" that write() saves the tileset
    // to.
    set.source = std::string("sets/harbour") + suffix(scale) + ".tsx";
    map.tilesets.push_back(set);

    // The TGA's rows run from the bottom, a TMX layer's from the top; tile n of the sheet is GID n + 1.
    const std::vector<std::uint8_t> grid = cells();
    // Both layers cover the whole map and start at 0, which means no tile in TMX.
    TmxMap::Layer harbour{"harbour", std::vector<std::uint32_t>(grid.size(), 0), true, {}};
    TmxMap::Layer stars{"stars", std::vector<std::uint32_t>(grid.size(), 0), true, {}};
    for (int row = 0; row < kMapHeight; ++row) {
        for (int x = 0; x < kMapWidth; ++x) {
            // Row 0 here reads row 19 of the cells; the lamp in cell row 13 comes out in row 6.
            const std::uint8_t tile = grid[std::size_t((kMapHeight - 1 - row) * kMapWidth + x)];
            // Empty cells are skipped, since adding 1 would turn them into GID 1, the sheet's
            // blank tile.
            if (tile != kEmpty)
                (tile == kStar ? stars : harbour).gids[std::size_t(row * kMapWidth + x)] = tile + 1u;
        }
    }
    map.layers.push_back(std::move(harbour));
    map.groups.push_back({"night sky", {{"mood", "calm"}}, {std::move(stars)}});
    map.imageLayers.push_back({"backdrop", "../splash_retina3_5.png"});

    // The lighthouse: column 24, its rock to the lamp four tiles up, from the top of the map.
    const int tile = kTile * scale;
    // At scale 1 the mark starts at x 384, y 96, the top of the lamp, and is 16 wide and 80 high,
    // ending at the foot of the rock.
    map.objectGroups.push_back(
        {"marks", {{"lighthouse", "light", 24 * tile, (kMapHeight - 14) * tile, tile, 5 * tile}}});
    return map;
}

void HarbourTileMap::write(BundleWriter& bundle) {
    const PixelCanvas art = sheet();
    // The double-size sheet is the same drawing enlarged, so tiles are drawn once. The TGA needs
    // no double because it holds tile numbers, not pixels.
    bundle.writePng("tilemap/harbour_tiles.png", art.image());
    bundle.writePng("tilemap/harbour_tiles-hd.png", art.scaled(2).image());
    bundle.writeBytes("tilemap/harbour.tga", tga());
    // One suffix ties each set together: harbour-hd.tmx names sets/harbour-hd.tsx, which names
    // harbour_tiles-hd.png.
    for (int scale : {1, 2}) {
        bundle.writeText(std::string("tilemap/sets/harbour") + suffix(scale) + ".tsx",
                         TmxWriter::writeTileset(tileset(scale)));
        bundle.writeText(std::string("tilemap/harbour") + suffix(scale) + ".tmx",
                         TmxWriter::write(map(scale)));
    }
}

} // namespace assetgen
