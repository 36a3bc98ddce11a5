#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A decoded image as 8-bit RGBA rows from top to bottom, straight (not premultiplied) alpha. Every PNG
// colour type and bit depth is expanded to this one layout; `hasAlpha` tells whether the file carried alpha
// at all, which decides the texture format later on.
class PngImage {
public:
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    PngImage() = default;
    PngImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    // Images larger than this on a side are refused before any allocation: no texture can hold them.
    static constexpr int kMaxSide = 16384;

    static std::optional<PngImage> decode(const std::uint8_t* data, std::size_t size,
                                          std::string* error = nullptr);
    static std::optional<PngImage> read(const std::string& path, std::string* error = nullptr);

    std::vector<std::uint8_t> encode() const;
    // Writes through the atomic-replace helper, so a failed write leaves any old file intact.
    bool write(const std::string& path, std::string* error = nullptr) const;

    std::uint8_t* pixel(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

} // namespace platform
