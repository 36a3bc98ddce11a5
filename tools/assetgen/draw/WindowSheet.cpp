#include "tools/assetgen/draw/WindowSheet.h"

#include "tools/assetgen/draw/EquipmentIcons.h"

#include <algorithm>
#include <array>

namespace assetgen {

namespace {

// Points per pixel of the frame's art.
constexpr int kChunk = 2;
constexpr int kBand = WindowSheet::kSide / kChunk;        // bevel rows across a side
constexpr int kCornerArt = WindowSheet::kCorner / kChunk; // art pixels across a corner

// The bevel from the outer edge inwards: a dark rim, a bright edge, the body, and a darker line where the
// frame meets the window's face. Greys only: the game's tint gives them their colour.
constexpr std::array<Color, kBand> kBevel{Color::hex(0x4c4c4c), Color::hex(0xffffff), Color::hex(0xdcdcdc),
                                          Color::hex(0x9a9a9a)};
constexpr Color kRivet = Color::hex(0xffffff);
constexpr Color kRivetShade = Color::hex(0x7a7a7a);

} // namespace

PixelCanvas WindowSheet::side(Edge edge) {
    PixelCanvas art(kBand, kBand);
    for (int y = 0; y < kBand; ++y)
        for (int x = 0; x < kBand; ++x) {
            int fromOutside = 0;
            switch (edge) {
            case Edge::Bottom:
                fromOutside = kBand - 1 - y;
                break; // the PNG's last row is the sprite's bottom
            case Edge::Top:
                fromOutside = y;
                break;
            case Edge::Left:
                fromOutside = x;
                break;
            case Edge::Right:
                fromOutside = kBand - 1 - x;
                break;
            }
            art.set(x, y, kBevel[static_cast<std::size_t>(fromOutside)]);
        }
    return art.scaled(kChunk);
}

PixelCanvas WindowSheet::corner(Edge horizontal, Edge vertical) {
    PixelCanvas art(kCornerArt, kCornerArt);
    for (int y = 0; y < kCornerArt; ++y)
        for (int x = 0; x < kCornerArt; ++x) {
            // Distances from the two outer edges that meet here.
            const int dx = vertical == Edge::Left ? x : kCornerArt - 1 - x;
            const int dy = horizontal == Edge::Top ? y : kCornerArt - 1 - y;
            if (dx >= kBand && dy >= kBand) {
                // The inner quarter lies on the window's face: clear but for the rivet.
                if (dx == kBand + 1 && dy == kBand + 1)
                    art.set(x, y, kRivet);
                else if (dx == kBand + 2 && dy == kBand + 2)
                    art.set(x, y, kRivetShade);
                continue;
            }
            if (dx + dy == 0)
                continue; // the rounded-off tip
            int ring = dx < kBand && dy < kBand ? std::min(dx, dy) : (dx < kBand ? dx : dy);
            if (dx == 1 && dy == 1)
                ring = 0; // the rim turns the corner one pixel in
            art.set(x, y, kBevel[static_cast<std::size_t>(ring)]);
        }
    return art.scaled(kChunk);
}

PixelCanvas WindowSheet::center() {
    return PixelCanvas(kSide, kSide, Color::hex(0xffffff));
}

PixelCanvas WindowSheet::whiteLine() {
    return PixelCanvas(kSide, kLineHeight, Color::hex(0xffffff));
}

void WindowSheet::addFrames(SpriteSheetPacker& sheet) {
    sheet.add("bottom_left_corner2.png", corner(Edge::Bottom, Edge::Left));
    sheet.add("bottom.png", side(Edge::Bottom));
    sheet.add("bottom_right_corner2.png", corner(Edge::Bottom, Edge::Right));
    sheet.add("left.png", side(Edge::Left));
    sheet.add("right.png", side(Edge::Right));
    sheet.add("top_left_corner2.png", corner(Edge::Top, Edge::Left));
    sheet.add("top.png", side(Edge::Top));
    sheet.add("top_right_corner2.png", corner(Edge::Top, Edge::Right));
    sheet.add("center.png", center());
    sheet.add("whiteLine.png", whiteLine());
}

void WindowSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("window");
    addFrames(sheet);
    EquipmentIcons::addFrames(sheet);
    sheet.write(bundle);
}

} // namespace assetgen
