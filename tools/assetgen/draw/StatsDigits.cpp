#include "tools/assetgen/draw/StatsDigits.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PixelFont.h"

#include <stdexcept>

namespace assetgen {

PixelCanvas StatsDigits::strip(int density) {
    if (density < 1)
        throw std::invalid_argument("density is a whole number of pixels per point");
    const int cellWidth = kCellWidth * density;
    const int cellHeight = kCellHeight * density;
    const int dot = 2 * density;
    PixelCanvas strip(cellWidth * static_cast<int>(kCharacters.size()), cellHeight);
    for (std::size_t i = 0; i < kCharacters.size(); ++i) {
        const PixelFont::Glyph g = PixelFont::glyph(kCharacters[i]);
        PixelCanvas cell(cellWidth, cellHeight);
        const int left = (cellWidth - g.width * dot) / 2;
        // The rim stops one point above the floor: the bottom row stays clear, so a character outside the map
        // (a space, sampled past the strip's edge) shows nothing.
        const int top = cellHeight - 2 * density - PixelFont::kHeight * dot;
        for (int y = 0; y < PixelFont::kHeight; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.ink(x, y))
                    cell.fillRect(left + x * dot, top + y * dot, dot, dot, Palette::kHullWhite);
        // A rim of one point keeps the figures readable over any scene.
        for (int ring = 0; ring < density; ++ring)
            cell.outline(Palette::kOutline, true);
        strip.blit(cell, static_cast<int>(i) * cellWidth, 0);
    }
    return strip;
}

void StatsDigits::write(BundleWriter& bundle) {
    bundle.writePng("fps_images.png", strip(1).image());
    bundle.writePng("fps_images-hd.png", strip(2).image());
}

} // namespace assetgen
