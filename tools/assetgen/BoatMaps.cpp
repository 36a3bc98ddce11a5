/*
 * Paints a boat pixel by pixel and turns the picture into a tile map in which each cell names a
 * palette colour. The palette order links the two halves: paintTileset() lays the colours out in
 * that order and gidOf() finds a colour's place in it. write() saves both at base and double size.
 */
#include "tools/assetgen/BoatMaps.h"

#include "tools/assetgen/Palette.h"

#include <array>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

using Point = PixelCanvas::Point;

// Searches from the front, so the first of two equal colours would win. A colour outside the
// palette throws, as no tile could show it.
std::uint32_t gidOf(Color colour) {
    const auto entries = Palette::entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].color == colour)
            return std::uint32_t(i);
    throw std::invalid_argument("boat art uses a colour outside the palette");
}

} // namespace

// Later strokes cover earlier ones, so the hull comes first and the outline last. Use palette
// colours only, or map() throws.
PixelCanvas BoatMaps::paintCigarBoat() {
    PixelCanvas boat(30, 17);
    // The long hull, a cigar with its point to the right and a flat stern.
    const std::array<Point, 8> hull{
        {{3, 9}, {20, 9}, {26, 10}, {29, 12}, {26, 14}, {18, 15}, {4, 15}, {3, 13}}};
    boat.fillPolygon(hull, Palette::kHullWhite);
    boat.hline(4, 22, 9, Palette::kHullRed);
    boat.hline(4, 25, 10, Palette::kHullRed);
    boat.hline(4, 26, 12, Palette::kHullRedDark);
    boat.hline(4, 20, 15, Palette::kHullShade);
    boat.hline(5, 24, 14, Palette::kHullShade);
    // Cockpit: a slanted windshield with the pilot's helmet behind it.
    const std::array<Point, 4> shield{{{15, 8}, {17, 5}, {19, 5}, {20, 8}}};
    boat.fillPolygon(shield, Palette::kWindshield);
    boat.set(18, 6, Palette::kFoam);
    boat.fillRect(12, 5, 3, 3, Palette::kHullRed);
    boat.set(13, 5, Palette::kHullWhite);
    // The engine at the stern, with its exhaust.
    boat.fillRect(1, 7, 3, 6, Palette::kChrome);
    boat.vline(1, 8, 11, Palette::kHullShade);
    boat.fillRect(1, 13, 2, 3, Palette::kShadow);
    boat.set(4, 7, Palette::kChrome);
    boat.outline(Palette::kOutline);
    return boat;
}

PixelCanvas BoatMaps::paintTileset(int tilePixels) {
    const auto entries = Palette::entries();
    // The transparent entry 0 gets no tile, hence one tile fewer than entries. Entry 3 with
    // 4-pixel tiles starts at x = (3 - 1) * 4 = 8.
    PixelCanvas sheet(int(entries.size() - 1) * tilePixels, tilePixels);
    for (std::size_t i = 1; i < entries.size(); ++i)
        sheet.fillRect(int(i - 1) * tilePixels, 0, tilePixels, tilePixels, entries[i].color);
    return sheet;
}

TmxMap BoatMaps::map(const PixelCanvas& art, int tilePixels, const std::string& image) {
    TmxMap m;
    m.width = art.width();
    m.height = art.height();
    m.tileWidth = m.tileHeight = tilePixels;
    TmxMap::Tileset set;
    set.name = "boatpixels";
    set.tileWidth = set.tileHeight = tilePixels;
    set.image = image;
    // Must match the sheet width computed in paintTileset().
    set.imageWidth = int(Palette::entries().size() - 1) * tilePixels;
    set.imageHeight = tilePixels;
    m.tilesets.push_back(set);
    TmxMap::Layer layer;
    layer.name = "layer";
    // Cells go row by row from the top, 30 * 17 = 510 for the cigar boat. A pixel with zero alpha
    // becomes 0 without a palette search.
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            layer.gids.push_back(art.at(x, y).a == 0 ? 0 : gidOf(art.at(x, y)));
    m.layers.push_back(std::move(layer));
    return m;
}

void BoatMaps::write(BundleWriter& bundle) {
    bundle.writePng("boatpixels.png", paintTileset(kPixelPoints).image());
    bundle.writePng("boatpixels-hd.png", paintTileset(2 * kPixelPoints).image());
    const PixelCanvas cigar = paintCigarBoat();
    bundle.writeText("cigarboat.tmx", TmxWriter::write(map(cigar, kPixelPoints, "boatpixels.png")));
    bundle.writeText("cigarboat-hd.tmx", TmxWriter::write(map(cigar, 2 * kPixelPoints, "boatpixels-hd.png")));
}

} // namespace assetgen
