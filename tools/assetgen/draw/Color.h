#pragma once

#include <cstdint>

namespace assetgen {

// One pixel in the layout platform::PngImage stores: 8-bit RGBA, straight (not premultiplied) alpha.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    // 0xRRGGBB, the way art palettes are usually written down.
    static constexpr Color hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha};
    }

    constexpr Color withAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
    constexpr bool transparent() const { return a == 0; }
    constexpr bool opaque() const { return a == 255; }
    constexpr bool operator==(const Color&) const = default;

    // Source-over compositing of `src` onto `dst`, rounded to nearest, so that a fully opaque source gives
    // exactly its own colour and a fully transparent one leaves `dst` untouched: palette art stays on the
    // palette wherever no partial alpha is involved.
    static Color over(Color src, Color dst);
};

} // namespace assetgen
