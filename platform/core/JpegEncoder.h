#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class PngImage;

// Turns an RGBA image into baseline JPEG bytes. JPEG has no alpha: the colour bytes are written as they
// stand, which for premultiplied pixels is the picture over black.
class JpegEncoder {
public:
    // `quality` from 1 to 100. Empty (and `error` filled) for an empty or inconsistent image or when the
    // library reports an error.
    static std::vector<std::uint8_t> encode(const PngImage& image, int quality, std::string* error = nullptr);
};

} // namespace platform
