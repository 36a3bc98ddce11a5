#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace assetgen {

// The built-in 5x7 pixel font: uppercase letters, digits and common punctuation, proportionally spaced
// (narrow glyphs such as I, 1 or ! take less room). Lowercase letters draw as uppercase. A character without
// a glyph draws as a hollow box, so a missing glyph shows up in the art instead of silently vanishing.
class PixelFont {
public:
    static constexpr int kHeight = 7;
    static constexpr int kMaxWidth = 5;
    static constexpr int kSpacing = 1; // blank columns between two glyphs
    static constexpr int kLineGap = 2; // blank rows between two lines

    struct Glyph {
        int width = 0;
        // Row y has ink at column x when bit (width - 1 - x) is set.
        std::array<std::uint8_t, kHeight> rows{};
        bool ink(int x, int y) const {
            return ((rows[static_cast<std::size_t>(y)] >> (width - 1 - x)) & 1u) != 0;
        }
    };

    static bool has(char c);
    static Glyph glyph(char c);
    // Every character that has a glyph of its own, uppercase only.
    static std::string_view characters();

    // Width of the widest line of `text` ('\n' separates lines) at an integer scale, without trailing
    // spacing.
    static int measure(std::string_view text, int scale = 1);
    static int lineHeight(int scale = 1) { return (kHeight + kLineGap) * scale; }
    // Height of `text` as drawn: the last line carries no gap below it.
    static int blockHeight(std::string_view text, int scale = 1);
};

} // namespace assetgen
