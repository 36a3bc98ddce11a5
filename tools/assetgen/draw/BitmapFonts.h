#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace assetgen {

// The game's four bitmap fonts, each a ".fnt" description with one page image, at "-hd" density and at 1x
// under the base name. Glyphs are chunky pixel letters on a 9-row grid (7 rows above the baseline, 2 for
// descenders) covering all of printable ASCII, drawn in white so that labels can tint them; the outline
// fonts add a one-dot dark rim, and so does the results tables' font, inside the letters' own spacing. Every
// pixel of a glyph is a square "dot" of `unit` points.
class BitmapFonts {
public:
    static constexpr int kRows = 9;
    static constexpr int kBaseline = 7; // rows above the baseline

    struct Style {
        std::string_view name; // the .fnt file's stem
        int unit;              // points per dot
        bool outline;
        // A rim that leaves the letters' advance as it is: drawn into the blank dot between letters and
        // around their height, so that a table laid out for the plain letters keeps its columns.
        bool rimInSpacing = false;
    };

    struct Glyph {
        int width = 0;
        // Row y has ink at column x when bit (width - 1 - x) is set.
        std::array<std::uint8_t, kRows> rows{};
        bool ink(int x, int y) const {
            return x >= 0 && x < width && y >= 0 && y < kRows &&
                   ((rows[static_cast<std::size_t>(y)] >> (width - 1 - x)) & 1u) != 0;
        }
    };

    struct Font {
        PixelCanvas page;
        std::string fnt;
    };

    static std::span<const Style> styles();
    // Every printable ASCII character, space to tilde.
    static std::string characters();
    // The glyph of a printable ASCII character; std::invalid_argument for any other.
    static Glyph glyph(char c);
    // Pairs drawn one dot closer, as "AV".
    static std::span<const std::string_view> kerningPairs();

    // One font at a density (1 or 2 pixels per point); `image` is the page's file name the .fnt names.
    static Font build(const Style& style, int density, std::string_view image);

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
