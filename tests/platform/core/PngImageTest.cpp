/*
 * Takes PNG images through files and memory buffers: pixels written to disk must read back byte
 * for byte, while empty, foreign or cut-off input must be refused.
 */
#include "platform/core/PngImage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(PngImageTest, RoundTripKeepsEveryPixel) {
    TempDir dir;
    platform::PngImage image(3, 2);
    // Neighbouring bytes differ by 11 and none repeats up to index 23 (23 * 11 = 253), so swapped
    // channels or rows would show in the comparison.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 11);
    ASSERT_TRUE(image.write(dir.path("a.png")));
    const auto back = platform::PngImage::read(dir.path("a.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_TRUE(back->hasAlpha);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST(PngImageTest, BadDataIsRefusedWithAReason) {
    const std::vector<std::uint8_t> cases[] = {
        {},
        {'n', 'o', 't', ' ', 'p', 'n', 'g'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, // a signature and nothing after it
    };
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(platform::PngImage::decode(bytes.data(), bytes.size(), &error));
        EXPECT_FALSE(error.empty());
    }
    // A truncated real file.
    platform::PngImage image(8, 8);
    auto bytes = image.encode();
    bytes.resize(bytes.size() / 2);
    // Called without an error pointer, unlike the loop above: the reason is optional for callers.
    EXPECT_FALSE(platform::PngImage::decode(bytes.data(), bytes.size()));
}

TEST(PngImageTest, WritingAnEmptyImageFails) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(platform::PngImage().write(dir.path("empty.png"), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
