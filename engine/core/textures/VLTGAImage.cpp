/*
 * Decodes TGA data into tightly packed pixels with red before blue. Loading has a fixed order:
 * read the header, check type, depth and size, allocate the pixels once, decode them raw or
 * run-length, and flip files stored top-down. The decoders take their length from `imageData`, so
 * it must be sized before they run. Detected failures are reported in `status`, with the pixels
 * left empty.
 */
#include "engine/core/textures/VLTGAImage.h"

#include "engine/core/files/VLZipUtils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 18;
// The limit itself is allowed: 4096 x 4096 at 32 bits is exactly this size.
constexpr std::size_t kMaxImageBytes = 64u * 1024 * 1024;

std::size_t bytesPerPixel(const sImageTGA& image) {
    return image.zozazDepth / 8u;
}

// TGA stores blue first. A fourth byte, alpha, stays in place, and pixels of one or two bytes are
// left as stored.
void swapRedAndBlue(std::uint8_t* pixel, std::size_t bpp) {
    if (bpp >= 3)
        std::swap(pixel[0], pixel[2]);
}

} // namespace

bool vlTGALoadHeader(const std::uint8_t* data, std::size_t size, sImageTGA& image) {
    if (size < kHeaderSize) {
        image.status = sImageTGA::kReadError;
        return false;
    }
    image.type = data[2];
    // Sizes are little-endian, so bytes 0x00 0x01 mean 256. Values from 0x8000 up turn negative
    // here and are refused by the caller.
    image.width = static_cast<std::int16_t>(data[12] | (data[13] << 8));
    image.height = static_cast<std::int16_t>(data[14] | (data[15] << 8));
    image.zozazDepth = data[16];
    image.flipped = (data[17] & 0x20) ? 1 : 0;
    return true;
}

bool vlTGALoadImageData(const std::uint8_t* data, std::size_t size, sImageTGA& image) {
    const std::size_t bpp = bytesPerPixel(image);
    const std::size_t total = image.imageData.size();
    // The header size is compared first because the unsigned subtraction would otherwise wrap.
    if (size < kHeaderSize || size - kHeaderSize < total) {
        image.status = sImageTGA::kReadError;
        return false;
    }
    std::memcpy(image.imageData.data(), data + kHeaderSize, total);
    if (bpp >= 3)
        for (std::size_t i = 0; i + bpp <= total; i += bpp)
            swapRedAndBlue(&image.imageData[i], bpp);
    return true;
}

// Needs a depth of at least 8, since it divides by the bytes per pixel, and an `imageData` already
// sized for the image.
bool vlTGALoadRLEImageData(const std::uint8_t* data, std::size_t size, sImageTGA& image) {
    const std::size_t bpp = bytesPerPixel(image);
    const std::size_t pixels = image.imageData.size() / bpp;
    std::size_t at = kHeaderSize;
    std::size_t stored = 0;
    while (stored < pixels) {
        if (at >= size) {
            image.status = sImageTGA::kReadError;
            return false;
        }
        const std::uint8_t header = data[at++];
        const bool run = header >= 128;
        // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4 literal
        // pixels.
        const std::size_t count = run ? header - 127u : header + 1u;
        // A packet that claims more pixels than the image has left is cut short, which keeps
        // writes inside the buffer.
        for (std::size_t i = 0; i < count && stored < pixels; ++i) {
            std::uint8_t* target = &image.imageData[stored * bpp];
            if (!run || i == 0) {
                // `at` does not pass `size`, so the subtraction cannot wrap.
                if (size - at < bpp) {
                    image.status = sImageTGA::kReadError;
                    return false;
                }
                std::memcpy(target, data + at, bpp);
                swapRedAndBlue(target, bpp);
                at += bpp;
            } else {
                // The previous pixel already has red and blue swapped, so the copy must not be
                // swapped again.
                std::memcpy(target, target - bpp, bpp);
            }
            ++stored;
        }
    }
    return true;
}

// Swaps rows from the outside in, and the middle row of an odd height stays: height 5 swaps 0 with
// 4 and 1 with 3. The flag is cleared to match the new order, so after a successful load it no
// longer tells how the file was stored.
void vlTGAFlipImage(sImageTGA& image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * bytesPerPixel(image);
    std::uint8_t* rows = image.imageData.data();
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(rows + y * row, rows + (y + 1) * row, rows + (image.height - 1 - y) * row);
    image.flipped = 0;
}

std::unique_ptr<sImageTGA> vlTGALoadFromMemory(const std::uint8_t* data, std::size_t size) {
    auto image = std::make_unique<sImageTGA>();
    if (!vlTGALoadHeader(data, size, *image))
        return image;
    if (image->type == 1) {
        image->status = sImageTGA::kColorMapped;
        return image;
    }
    const bool knownDepth = image->zozazDepth == 8 || image->zozazDepth == 16 || image->zozazDepth == 24 ||
                            image->zozazDepth == 32;
    // The header's sizes are signed and unchecked in the file: an empty, negative or odd-depth image is
    // refused before anything is allocated from it.
    if ((image->type != 2 && image->type != 3 && image->type != 10) || !knownDepth || image->width <= 0 ||
        image->height <= 0) {
        image->status = sImageTGA::kUnsupported;
        return image;
    }
    // Even 32767 x 32767 x 4 is below 2^32, so the product does not overflow.
    const std::size_t bytes = static_cast<std::size_t>(image->width) *
                              static_cast<std::size_t>(image->height) * bytesPerPixel(*image);
    if (bytes > kMaxImageBytes) {
        image->status = sImageTGA::kNoMemory;
        return image;
    }
    // Data too short for the claimed size is known before allocating: a raw image needs every byte, and a
    // run-length packet of two bytes at most expands to 128 pixels.
    const std::size_t dataBytes = size - kHeaderSize;
    // A 100 x 100 run-length image has 10000 pixels and needs at least 79 bytes of data.
    const std::size_t pixelCount = bytes / bytesPerPixel(*image);
    if ((image->type == 10 && (pixelCount + 127) / 128 > dataBytes) ||
        (image->type != 10 && bytes > dataBytes)) {
        image->status = sImageTGA::kReadError;
        return image;
    }
    image->imageData.assign(bytes, 0);
    const bool read = image->type == 10 ? vlTGALoadRLEImageData(data, size, *image)
                                        : vlTGALoadImageData(data, size, *image);
    // The decoder has already set the status; clearing drops a partly filled picture.
    if (!read) {
        image->imageData.clear();
        return image;
    }
    image->status = sImageTGA::kOK;
    if (image->flipped)
        vlTGAFlipImage(*image);
    return image;
}

std::unique_ptr<sImageTGA> vlTGALoad(const std::string& path) {
    VLByteBuffer file;
    if (vlLoadFileIntoMemory(path, file) < 0) {
        auto image = std::make_unique<sImageTGA>();
        image->status = sImageTGA::kFileError;
        return image;
    }
    return vlTGALoadFromMemory(file.data(), file.size());
}
