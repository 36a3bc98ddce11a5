/*
 * Draws two small pieces of pixel art and stores them in the formats a texture loader has to read:
 * PNG at two sizes, and PVR with version 2 and version 3 headers, each plain, gzipped and in a VLZ
 * container. A generated TGA completes the set. Pixels pass through packPixel(), which
 * premultiplies and packs them, before a header builder puts its 52 bytes in front; the
 * compressors then wrap that finished file, header included.
 */
#include "tools/assetgen/draw/TextureFixtures.h"

#include "platform/core/CompilerWarnings.h"
#include "tools/assetgen/draw/Palette.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <zlib.h>

namespace assetgen {

namespace {

using P = Palette;
using Bytes = TextureFixtures::Bytes;
using PvrFormat = TextureFixtures::PvrFormat;

// Overwrites four bytes in place, lowest first; the buffer must already reach at + 4, as it is not
// grown.
void putLE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes the low bytes of v, highest first, so 2 in two bytes becomes 00 02. VLZ headers use this
// order, PVR headers the opposite one.
void putBE(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
// 100. Alpha 255 leaves the channel unchanged and alpha 0 clears it.
std::uint8_t premultiplied(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((unsigned(c) * a + 127) / 255);
}

int bytesPerPixel(PvrFormat format) {
    return format == PvrFormat::RGBA8888 ? 4 : 2;
}

// Rows run from top to bottom without padding, so the size is exactly width x height x bytes per
// pixel.
Bytes pixelData(const PixelCanvas& canvas, PvrFormat format) {
    Bytes data;
    data.reserve(std::size_t(canvas.width()) * canvas.height() * bytesPerPixel(format));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const Bytes pixel = TextureFixtures::packPixel(canvas.at(x, y), format);
            data.insert(data.end(), pixel.begin(), pixel.end());
        }
    return data;
}

// A file of the header followed by the pixel data.
Bytes withPixels(Bytes header, const Bytes& pixels) {
    // GCC sees the growth past the header as a write out of its bounds.
    WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
    header.insert(header.end(), pixels.begin(), pixels.end());
    WKL_GCC_BOUNDS_FALSE_ALARM_END
    return header;
}

// Pairs a pixel format with the text that stands for it in the fixture's file name.
struct FormatFile {
    PvrFormat format;
    const char* name;
};
constexpr std::array kFormats{FormatFile{PvrFormat::RGBA8888, "rgba8888"},
                              FormatFile{PvrFormat::RGBA4444, "rgba4444"},
                              FormatFile{PvrFormat::RGB565, "rgb565"}};

} // namespace

PixelCanvas TextureFixtures::buoy() {
    PixelCanvas c(kBuoySize, kBuoySize);
    // Half-transparent glow around the lamp.
    c.fillCircle(16, 6, 5, P::kSunGlow.withAlpha(128));
    // Lamp on a short mast.
    c.vline(16, 8, 12, P::kChrome);
    // Drawn after the glow and the mast so that it covers the centre of one and the top of the
    // other.
    c.fillCircle(16, 6, 2, P::kWindowLight);
    // The float: a rounded body with red and white bands.
    const PixelCanvas::Point body[] = {{10, 13}, {22, 13}, {24, 24}, {8, 24}};
    // White also serves as the mask for the next two steps: the bands and then the shade recolour
    // only pixels that are still this white, which keeps them inside the float.
    c.fillPolygon(body, P::kHullWhite);
    // Bands are three rows high: 13-15 red, 16-18 white, 19-21 dark red and 22-24 white.
    for (int y = 13; y <= 24; ++y)
        if ((y - 13) / 3 % 2 == 0)
            for (int x = 0; x < kBuoySize; ++x)
                if (c.at(x, y) == P::kHullWhite)
                    c.set(x, y, y < 19 ? P::kHullRed : P::kHullRedDark);
    // Shade on the right flank.
    for (int y = 13; y <= 24; ++y)
        for (int x = 19; x < kBuoySize; ++x)
            if (c.at(x, y) == P::kHullWhite)
                c.set(x, y, P::kHullShade);
    // Waterline with a little foam.
    c.fillRect(6, 25, 20, 2, P::kMidWater);
    // Overwrites the upper row of the water just filled.
    c.hline(5, 26, 25, P::kFoam);
    c.outline(P::kOutline);
    return c;
}

// The canvas starts in the outline colour, and the wood begins two pixels in, which leaves a dark
// border without drawing one.
PixelCanvas TextureFixtures::crate() {
    PixelCanvas c(kCrateSize, kCrateSize, P::kOutline);
    c.fillRect(2, 2, 28, 28, P::kWood);
    // Planks.
    for (int y = 2; y < 30; y += 7)
        c.hline(2, 29, y, P::kShadow);
    // Frame and the cross brace.
    c.strokeRect(2, 2, 28, 28, P::kSilhouetteLight);
    c.strokeRect(3, 3, 26, 26, P::kHaze);
    c.line({4, 4}, {27, 27}, P::kHaze);
    // The same diagonal one pixel lower gives the brace a second tone along its lower edge.
    c.line({4, 5}, {26, 27}, P::kSilhouetteLight);
    // Stencilled cargo mark and bright corner nails.
    c.fillRect(20, 6, 6, 4, P::kSkyAmber);
    // The nails come last because they sit on the inner corners of the frame, where the brace
    // would otherwise cover two of them.
    for (const auto& nail : {PixelCanvas::Point{4, 4}, {27, 4}, {4, 27}, {27, 27}})
        c.set(nail.x, nail.y, P::kSkyGold);
    return c;
}

// Colour is premultiplied for every format, even RGB565, which then drops the alpha. Narrow
// channels keep their top bits, and 16-bit values are stored low byte first: opaque red is 0xf00f
// in RGBA4444, stored as 0f f0, and 0xf800 in RGB565, stored as 00 f8.
Bytes TextureFixtures::packPixel(Color c, PvrFormat format) {
    const std::uint8_t r = premultiplied(c.r, c.a), g = premultiplied(c.g, c.a), b = premultiplied(c.b, c.a);
    switch (format) {
    case PvrFormat::RGBA8888:
        return {r, g, b, c.a};
    case PvrFormat::RGBA4444: {
        const unsigned v = (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (c.a >> 4);
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    }
    case PvrFormat::RGB565: {
        const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    }
    }
    // Reached only by a value outside the enumerators; the switch returns for each of them.
    throw std::invalid_argument("unknown PVR format");
}

// Writes the older header: 13 little-endian 32-bit fields, with height before width. The channel
// layout is described by bit masks, which have to agree with the packing in packPixel().
Bytes TextureFixtures::pvrV2(const PixelCanvas& canvas, PvrFormat format) {
    const Bytes pixels = pixelData(canvas, format);
    Bytes file(52, 0);
    std::uint32_t type = 0, bpp = 0, masks[4] = {};
    switch (format) {
    case PvrFormat::RGBA8888:
        // The bytes are stored as r, g, b, a, so in a little-endian word red is the lowest byte
        // and alpha the highest.
        type = 0x12, bpp = 32, masks[0] = 0x000000ff, masks[1] = 0x0000ff00, masks[2] = 0x00ff0000,
        masks[3] = 0xff000000;
        break;
    case PvrFormat::RGBA4444:
        type = 0x10, bpp = 16, masks[0] = 0xf000, masks[1] = 0x0f00, masks[2] = 0x00f0, masks[3] = 0x000f;
        break;
    case PvrFormat::RGB565:
        // The fourth mask stays zero, as this format has no alpha.
        type = 0x13, bpp = 16, masks[0] = 0xf800, masks[1] = 0x07e0, masks[2] = 0x001f;
        break;
    }
    putLE32(file, 0, 52);
    putLE32(file, 4, static_cast<std::uint32_t>(canvas.height()));
    putLE32(file, 8, static_cast<std::uint32_t>(canvas.width()));
    putLE32(file, 12, 0); // mipmaps besides the base level
    putLE32(file, 16, type);
    // Counts the pixel data only, without the header.
    putLE32(file, 20, static_cast<std::uint32_t>(pixels.size()));
    putLE32(file, 24, bpp);
    for (int i = 0; i < 4; ++i)
        putLE32(file, 28 + 4 * i, masks[i]);
    putLE32(file, 44, 0x21525650); // "PVR!"
    putLE32(file, 48, 1);
    return withPixels(std::move(file), pixels);
}

// Writes the newer header, also 52 bytes and little-endian, around the same pixel data as pvrV2().
// Here the format is spelled out as channel names and widths instead of masks.
Bytes TextureFixtures::pvrV3(const PixelCanvas& canvas, PvrFormat format) {
    const Bytes pixels = pixelData(canvas, format);
    Bytes file(52, 0);
    // The pixel format: channel names, then bits per channel, one byte each.
    std::array<std::uint8_t, 8> code{};
    switch (format) {
    case PvrFormat::RGBA8888:
        code = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
        break;
    case PvrFormat::RGBA4444:
        code = {'r', 'g', 'b', 'a', 4, 4, 4, 4};
        break;
    case PvrFormat::RGB565:
        code = {'r', 'g', 'b', 0, 5, 6, 5, 0};
        break;
    }
    // In little-endian order these are the bytes P, V, R and 3.
    putLE32(file, 0, 0x03525650);
    // This flag has to agree with packPixel(), which multiplies the colours by alpha.
    putLE32(file, 4, 2); // premultiplied alpha
    // Fills bytes 8 to 15; bytes 16 to 23 keep the zeros the vector was created with.
    std::copy(code.begin(), code.end(), file.begin() + 8);
    putLE32(file, 24, static_cast<std::uint32_t>(canvas.height()));
    putLE32(file, 28, static_cast<std::uint32_t>(canvas.width()));
    putLE32(file, 32, 1); // depth
    putLE32(file, 36, 1); // surfaces
    putLE32(file, 40, 1); // faces
    // Counts the base level, unlike the version 2 field, which is 0 for the same single image.
    putLE32(file, 44, 1); // mipmap levels
    putLE32(file, 48, 0); // metadata
    return withPixels(std::move(file), pixels);
}

Bytes TextureFixtures::gzip(std::span<const std::uint8_t> data) {
    z_stream stream{};
    // 15 window bits plus 16 asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The whole output must fit, because deflate() is called just once with Z_FINISH.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    // zlib declares its input pointer without const by default, but deflate() only reads from it.
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t written = stream.total_out;
    // The stream is released before the result is checked, so a failed compression does not leak
    // it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("gzip compression did not finish");
    out.resize(written);
    return out;
}

// Puts a 16-byte big-endian header in front of a zlib stream. The stream is compressed straight
// into its final place after the header, so nothing has to be moved.
Bytes TextureFixtures::vlz(std::span<const std::uint8_t> data) {
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    Bytes out(16 + packedSize, 0);
    // packedSize goes in as the room available and comes back as the bytes used, which the resize
    // below relies on.
    if (compress2(out.data() + 16, &packedSize, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(16 + packedSize);
    out[0] = 'V', out[1] = 'L', out[2] = 'Z', out[3] = '!';
    putBE(out, 4, 0, 2); // compression type: zlib
    putBE(out, 6, 2, 2); // version
    putBE(out, 8, 0, 4); // reserved
    // The length before compression, not the packed one.
    putBE(out, 12, static_cast<std::uint32_t>(data.size()), 4);
    return out;
}

// Each pixel encodes its own position: red is the tile index, green 0x80 plus the column and blue
// 0x40 plus the row. A flipped image or swapped channels therefore show up in the values; the
// first pixel of row 0 is stored as 40 80 00.
Bytes TextureFixtures::tileIndexTga() {
    Bytes file(18, 0);
    file[2] = 2; // uncompressed true colour
    // Only the low bytes of width and height are written, so both must stay below 256.
    file[12] = static_cast<std::uint8_t>(kTgaWidth);
    file[14] = static_cast<std::uint8_t>(kTgaHeight);
    file[16] = 24;
    file[17] = 0; // rows bottom-up
    // Row 0 is the top of the image and is written last, to match the bottom-up order set in the
    // header.
    for (int row = kTgaHeight - 1; row >= 0; --row)
        for (int x = 0; x < kTgaWidth; ++x) {
            const auto tile = static_cast<std::uint8_t>(x + row * kTgaWidth);
            // Stored blue, green, red.
            file.push_back(static_cast<std::uint8_t>(0x40 + row));
            file.push_back(static_cast<std::uint8_t>(0x80 + x));
            file.push_back(tile);
        }
    return file;
}

void TextureFixtures::write(BundleWriter& bundle) {
    const PixelCanvas art = buoy();
    bundle.writePng("fixtures/buoy.png", art.image());
    // Doubled from the same drawing, so both sizes show identical art.
    bundle.writePng("fixtures/buoy-hd.png", art.scaled(2).image());

    const PixelCanvas box = crate();
    for (const FormatFile& f : kFormats) {
        // Both versions hold the same pixels and differ only in the header.
        const Bytes versions[] = {pvrV2(box, f.format), pvrV3(box, f.format)};
        for (int v = 0; v < 2; ++v) {
            // Gives names such as fixtures/crate_v2_rgb565.pvr; the compressed copies add their
            // suffix to it. Three formats in two versions and three packings make 18 files.
            const std::string stem =
                std::string("fixtures/crate_v") + (v == 0 ? "2_" : "3_") + f.name + ".pvr";
            bundle.writeBytes(stem, versions[v]);
            bundle.writeBytes(stem + ".gz", gzip(versions[v]));
            bundle.writeBytes(stem + ".vlz", vlz(versions[v]));
        }
    }
    bundle.writeBytes("fixtures/tiles.tga", tileIndexTga());
}

} // namespace assetgen
