/*
 * Converts between PNG bytes and RGBA pixels through libpng's simplified API, in memory, with
 * AtomicFile doing the disk access. Reading goes from read to decode, which checks the size in the
 * header before it allocates the pixels. Writing goes from write, which checks the dimensions
 * against the buffer, to encode.
 */
#include "platform/core/PngImage.h"

#include "platform/core/AtomicFile.h"

#include <cstring>
#include <png.h>

namespace platform {

namespace {

void failPng(std::string* error, const std::string& what) {
    if (error)
        *error = what;
}

} // namespace

std::optional<PngImage> PngImage::decode(const std::uint8_t* data, std::size_t size, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        failPng(error, std::string("not a readable PNG: ") + image.message);
        return std::nullopt;
    }
    // Only the header has been read so far. At the largest accepted size, 16384 x 16384, the
    // pixels take 1 GiB. The early return must free what libpng holds for the read.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        failPng(error, "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                           " is out of range");
        return std::nullopt;
    }
    PngImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    // Has to come before the next line, which overwrites the file's own format with the one wanted
    // for the output.
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        failPng(error, std::string("PNG data is damaged: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::optional<PngImage> PngImage::read(const std::string& path, std::string* error) {
    std::string bytes;
    if (!AtomicFile::read(path, bytes, error))
        return std::nullopt;
    // The decoder's message is collected apart so that the path can be put in front of it.
    std::string why;
    auto image = decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &why);
    if (!image)
        failPng(error, path + ": " + why);
    return image;
}

// Needs pixels to hold width * height * 4 bytes, which write checks beforehand. Returns an empty
// vector on failure. The output has an alpha channel even when hasAlpha is false, so decoding it
// again sets the flag.
std::vector<std::uint8_t> PngImage::encode() const {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    // The second call sets size to the bytes really written, so any surplus from the first
    // estimate is cut off.
    out.resize(size);
    return out;
}

bool PngImage::write(const std::string& path, std::string* error) const {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        failPng(error, "cannot write an empty or inconsistent image to " + path);
        return false;
    }
    const std::vector<std::uint8_t> bytes = encode();
    if (bytes.empty()) {
        failPng(error, "cannot encode PNG for " + path);
        return false;
    }
    return AtomicFile::write(path, bytes, error);
}

} // namespace platform
