#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A Truevision TGA image read into plain pixels. The tile-map atlas keeps a map's tile indices in one.
struct sImageTGA {
    enum Status : int {
        kOK = 0,
        kFileError = 1,   // cannot be opened
        kReadError = 2,   // short or damaged data
        kColorMapped = 3, // indexed images are not read
        kNoMemory = 4,
        kUnsupported = 5, // other image types, empty or oversized images, odd depths
    };

    int status = kOK;
    std::uint8_t type = 0;
    std::uint8_t zozazDepth = 0; // bits per pixel
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::vector<std::uint8_t> imageData; // rows bottom-up, red first
    int flipped = 0;                     // the file stored its rows top-down
};

// Always returns a record; check `status`.
std::unique_ptr<sImageTGA> vlTGALoad(const std::string& path);
std::unique_ptr<sImageTGA> vlTGALoadFromMemory(const std::uint8_t* data, std::size_t size);

// The steps of loading, over the file's bytes. Each sets `status` on failure and returns false.
bool vlTGALoadHeader(const std::uint8_t* data, std::size_t size, sImageTGA& image);
bool vlTGALoadImageData(const std::uint8_t* data, std::size_t size, sImageTGA& image);
bool vlTGALoadRLEImageData(const std::uint8_t* data, std::size_t size, sImageTGA& image);
void vlTGAFlipImage(sImageTGA& image);
