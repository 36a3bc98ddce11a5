/*
 * Checks the TGA loader on small files built in memory. header() makes the fixed part, a test
 * appends pixel data, and load() decodes it into an image whose status has to be checked before
 * its pixels. Decoded pixels are red first and run from the bottom row up.
 */
#include "engine/core/textures/VLTGAImage.h"

#include <gtest/gtest.h>

namespace {

// Fills an 18-byte TGA header; bytes not set here stay 0. Sizes are stored low byte first, so a
// width of 300 becomes 44, 1.
std::vector<std::uint8_t> header(std::uint8_t type, int width, int height, std::uint8_t depth,
                                 std::uint8_t descriptor = 0) {
    std::vector<std::uint8_t> h(18, 0);
    h[2] = type;
    h[12] = std::uint8_t(width), h[13] = std::uint8_t(width >> 8);
    h[14] = std::uint8_t(height), h[15] = std::uint8_t(height >> 8);
    h[16] = depth;
    h[17] = descriptor;
    return h;
}

std::unique_ptr<sImageTGA> load(std::vector<std::uint8_t> bytes) {
    return vlTGALoadFromMemory(bytes.data(), bytes.size());
}

TEST(VLTGAImageTest, TrueColourPixelsComeOutRedFirst) {
    auto bytes = header(2, 2, 2, 24);
    for (std::uint8_t p = 0; p < 4; ++p)
        bytes.insert(bytes.end(),
                     {std::uint8_t(10 + p), std::uint8_t(20 + p), std::uint8_t(30 + p)}); // B, G, R
    const auto image = load(bytes);
    ASSERT_EQ(image->status, sImageTGA::kOK);
    EXPECT_EQ(image->width, 2);
    ASSERT_EQ(image->imageData.size(), 12u);
    EXPECT_EQ(image->imageData[0], 30);
    EXPECT_EQ(image->imageData[1], 20);
    EXPECT_EQ(image->imageData[2], 10);
}

TEST(VLTGAImageTest, RunLengthPacketsRepeatAndRawPacketsCopy) {
    auto bytes = header(10, 3, 1, 24);
    // In 0x81 the high bit marks a run and the low seven bits hold the count less one, so two
    // pixels; 0x00 is a raw packet of one.
    bytes.insert(bytes.end(), {0x81, 1, 2, 3, 0x00, 4, 5, 6}); // a run of two, then one raw pixel
    const auto image = load(bytes);
    ASSERT_EQ(image->status, sImageTGA::kOK);
    EXPECT_EQ(image->imageData, (std::vector<std::uint8_t>{3, 2, 1, 3, 2, 1, 6, 5, 4}));
}

TEST(VLTGAImageTest, TopDownFilesAreTurnedBottomUp) {
    // Bit 0x20 of the descriptor says that the first row stored is the top one.
    auto bytes = header(3, 1, 3, 8, 0x20);
    bytes.insert(bytes.end(), {1, 2, 3});
    const auto image = load(bytes);
    ASSERT_EQ(image->status, sImageTGA::kOK);
    EXPECT_EQ(image->flipped, 0);
    EXPECT_EQ(image->imageData, (std::vector<std::uint8_t>{3, 2, 1}));
}

TEST(VLTGAImageTest, BadFilesGiveAStatusAndNoPixels) {
    // Appends n filler bytes of value 7 to a header.
    auto pixels = [](std::vector<std::uint8_t> h, std::size_t n) {
        h.resize(h.size() + n, 7);
        return h;
    };
    // The run-length case reads its first 7 as a raw packet of eight pixels, with a single byte
    // left to fill them. The short 4 x 4 image at 32 bits needs 64 bytes and gets 10.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int status;
    } cases[] = {
        {"colour-mapped", pixels(header(1, 2, 2, 8), 4), sImageTGA::kColorMapped},
        {"unknown type", pixels(header(9, 2, 2, 8), 4), sImageTGA::kUnsupported},
        {"zero width", header(2, 0, 2, 24), sImageTGA::kUnsupported},
        {"negative height", header(2, 2, -2, 24), sImageTGA::kUnsupported},
        {"odd depth", pixels(header(2, 2, 2, 12), 6), sImageTGA::kUnsupported},
        {"short header", std::vector<std::uint8_t>(10, 0), sImageTGA::kReadError},
        {"short pixel data", pixels(header(2, 4, 4, 32), 10), sImageTGA::kReadError},
        {"run-length data that ends early", pixels(header(10, 4, 4, 24), 2), sImageTGA::kReadError},
    };
    for (const Case& c : cases) {
        const auto image = load(c.bytes);
        // A failed load still returns an image, so callers learn of the failure from the status
        // and not from a null pointer.
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->status, c.status) << c.what;
        EXPECT_TRUE(image->imageData.empty()) << c.what;
    }
    EXPECT_EQ(vlTGALoad("/nonexistent.tga")->status, sImageTGA::kFileError);
}

} // namespace
