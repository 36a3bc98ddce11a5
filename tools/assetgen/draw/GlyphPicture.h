#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace assetgen {

// Packs a glyph written out as a picture, one string a row ('#' ink, '.' blank), into its width and row
// bits (leftmost column in the highest bit). Used at compile time, so that a picture with the wrong number
// of rows, ragged or too wide rows or other characters fails the build instead of drawing garbage.
template <class Glyph>
consteval Glyph packGlyph(std::initializer_list<std::string_view> picture, int maxWidth) {
    constexpr std::size_t kRows = std::tuple_size_v<decltype(Glyph::rows)>;
    if (picture.size() != kRows)
        throw std::logic_error("glyph has the wrong number of rows");
    Glyph glyph{};
    glyph.width = static_cast<int>(picture.begin()->size());
    if (glyph.width < 1 || glyph.width > maxWidth)
        throw std::logic_error("glyph too wide");
    std::size_t y = 0;
    for (std::string_view row : picture) {
        if (static_cast<int>(row.size()) != glyph.width)
            throw std::logic_error("ragged glyph");
        std::uint8_t bits = 0;
        for (char px : row) {
            if (px != '#' && px != '.')
                throw std::logic_error("glyph pixels are '#' or '.'");
            bits = static_cast<std::uint8_t>((bits << 1) | (px == '#' ? 1 : 0));
        }
        glyph.rows[y++] = bits;
    }
    return glyph;
}

} // namespace assetgen
