/*
 * Checks that the encoder turns a pixel buffer into bytes framed by the JPEG start and end
 * markers, and that it answers an unusable image with no bytes and a message.
 */
#include "platform/core/JpegEncoder.h"

#include "platform/core/PngImage.h"

#include <gtest/gtest.h>

namespace {

TEST(JpegEncoderTest, EncodesAnImageAsBaselineJpeg) {
    // Neither side is a multiple of 8, the JPEG block size, so blocks at the edges are only partly
    // covered by the image.
    platform::PngImage image(9, 5);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    std::string error;
    const std::vector<std::uint8_t> bytes = platform::JpegEncoder::encode(image, 90, &error);
    ASSERT_GT(bytes.size(), 4u) << error;
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "start of image";
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes.back(), 0xD9) << "end of image";
}

TEST(JpegEncoderTest, EmptyOrInconsistentImagesAreRefusedWithAReason) {
    platform::PngImage empty;
    // The size says 4 by 4 but only 10 bytes of pixels remain, too few for even one byte per
    // pixel.
    platform::PngImage shortPixels(4, 4);
    shortPixels.pixels.resize(10);
    platform::PngImage negative;
    negative.width = -3;
    negative.height = 2;
    for (const platform::PngImage* image : {&empty, &shortPixels, &negative}) {
        std::string error;
        EXPECT_TRUE(platform::JpegEncoder::encode(*image, 90, &error).empty());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
