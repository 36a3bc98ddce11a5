#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace assetgen {

// Small textures in every container the engine reads, for the engine's tests and its demo program: a
// course buoy as PNG at the base and "-hd" sizes, a cargo crate as PVR version 2 and 3 in RGBA8888,
// RGBA4444 and RGB565 (each raw, gzip-wrapped and VLZ-wrapped), and a 24-bit TGA tile-index map. Everything
// goes under "fixtures/".
class TextureFixtures {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The PVR pixel layouts written; the numbers are the engine's pixel formats.
    enum class PvrFormat { RGBA8888 = 0, RGB565 = 2, RGBA4444 = 6 };

    static constexpr int kBuoySize = 32;  // logical pixels; the "-hd" file is twice as large
    static constexpr int kCrateSize = 32; // also the PVR size
    static constexpr int kTgaWidth = 8;
    static constexpr int kTgaHeight = 4;

    // A red and white striped course buoy with a lamp, on a transparent background; the lamp's glow is
    // half transparent, so loaders have partial alpha to premultiply.
    static PixelCanvas buoy();
    // A fully opaque wooden cargo crate.
    static PixelCanvas crate();

    // PVR files of the canvas, rows from the top, premultiplied; version 3 files say so in their flags.
    static Bytes pvrV2(const PixelCanvas& canvas, PvrFormat format);
    static Bytes pvrV3(const PixelCanvas& canvas, PvrFormat format);
    // One pixel packed as the format stores it (little-endian for the 16-bit ones).
    static Bytes packPixel(Color c, PvrFormat format);
    static Bytes gzip(std::span<const std::uint8_t> data);
    // The VLZ container: "VLZ!", type 0, version 2, a reserved word, the length, then one zlib stream.
    static Bytes vlz(std::span<const std::uint8_t> data);
    // Uncompressed true-colour TGA (type 2), rows stored bottom-up; each pixel's red is its tile number
    // x + y * kTgaWidth counted from the top-left.
    static Bytes tileIndexTga();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
