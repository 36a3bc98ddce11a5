/*
 * Compares the digit image lengths reported by the profiler code with the sizes of the bundled PNG
 * files; the iPad HD length must match the HD strip.
 */
#include "engine/core/time/VLProfiler.h"

#include "platform/core/Paths.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(VLProfilerTest, DigitImageLengthsAreThoseOfTheShippedStrips) {
    const auto ordinary = std::filesystem::file_size(platform::Paths::bundlePath("fps_images.png"));
    const auto retina = std::filesystem::file_size(platform::Paths::bundlePath("fps_images-hd.png"));
    EXPECT_EQ(vlFPSImageLength(), ordinary);
    EXPECT_EQ(vlFPSImageHDLength(), retina);
    EXPECT_EQ(vlFPSImageIPadHDLength(), retina);
    EXPECT_NE(ordinary, retina);
}

} // namespace
