// Every image the engine shows is a PNG file from the bundle (or whoever replaced it): any bytes must end in
// an image of the promised layout or in a refusal.
#include "platform/core/PngImage.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A header may declare up to 16384 x 16384 pixels, a gigabyte to fill before the data turns out to be
    // short. Such sizes are refused or allocated by the same code as small ones; the search skips them so
    // that it spends its time on the decoder instead.
    if (size >= 24 && std::uint64_t(be32(data + 16)) * be32(data + 20) > 1024 * 1024)
        return 0;
    std::string error;
    const std::optional<platform::PngImage> image = platform::PngImage::decode(data, size, &error);
    if (!image) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (image->width < 1 || image->height < 1 || image->width > platform::PngImage::kMaxSide ||
        image->height > platform::PngImage::kMaxSide ||
        image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4)
        std::abort();
    // A decoded image encodes and decodes back to itself.
    const std::vector<std::uint8_t> again = image->encode();
    const std::optional<platform::PngImage> back = platform::PngImage::decode(again.data(), again.size());
    if (!back || back->pixels != image->pixels)
        std::abort();
    return 0;
}
