/*
 * Decodes the bundled test sounds and checks the samples themselves. The first test compares
 * format, rate and length with a table, then measures loudness and peak so that a decode to
 * silence or to clipped noise fails too. The second treats the engine loop as a ring and compares
 * the jump across its ends with the jumps inside it.
 */
#include "audio/VAAudioDecoder.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The generator's sounds, read back the way the game reads them.
TEST(BundleSoundsTest, DecodeWithTheirIntendedLayout) {
    struct Case {
        const char* file;
        int format;
        int rate;
        double seconds;
    };
    const Case cases[] = {
        {"test_blip.wav", VAPcmData::FormatMono16, 44100, 0.2},
        {"test_engine_loop.wav", VAPcmData::FormatMono16, 44100, 0.5},
        {"test_chime.wav", VAPcmData::FormatStereo16, 22050, 0.5},
        {"test_tune.ogg", VAPcmData::FormatStereo16, 44100, 8.0},
    };
    for (const Case& c : cases) {
        const auto pcm = VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/" + c.file);
        ASSERT_TRUE(pcm) << c.file;
        EXPECT_EQ(pcm->format, c.format) << c.file;
        EXPECT_EQ(pcm->frequency, c.rate) << c.file;
        // A 16-bit stereo frame takes 4 bytes and a mono one 2. The blip at 0.2 s and 44100 Hz is
        // therefore about 8820 frames, or 17640 bytes, give or take 0.01 s.
        const int frameBytes = c.format == VAPcmData::FormatStereo16 ? 4 : 2;
        EXPECT_NEAR(static_cast<double>(pcm->bytes.size()) / frameBytes / c.rate, c.seconds, 0.01) << c.file;
        // Not silent, and not clipped flat either.
        double sum = 0;
        int peak = 0;
        for (std::size_t i = 0; i + 1 < pcm->bytes.size(); i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, &pcm->bytes[i], 2);
            sum += std::pow(sample / 32768.0, 2);
            // Widened to int first, so that -32768 gives 32768 and fails the peak check below
            // instead of overflowing.
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        EXPECT_GT(std::sqrt(sum / (pcm->bytes.size() / 2.0)), 0.02) << c.file;
        EXPECT_LT(peak, 32767) << c.file;
    }
}

TEST(BundleSoundsTest, TheEngineHumLoopsWithoutASeam) {
    const auto pcm = VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/test_engine_loop.wav");
    ASSERT_TRUE(pcm);
    const std::size_t count = pcm->bytes.size() / 2;
    // The index wraps at the sample count, so reading one past the last sample gives the first.
    auto sample = [&](std::size_t i) {
        std::int16_t value;
        std::memcpy(&value, &pcm->bytes[(i % count) * 2], 2);
        return static_cast<int>(value);
    };
    // The step from the last sample into the first is no bigger than the steps inside the sound.
    int largestStep = 0;
    for (std::size_t i = 0; i + 1 < count; ++i)
        largestStep = std::max(largestStep, std::abs(sample(i + 1) - sample(i)));
    EXPECT_LE(std::abs(sample(0) - sample(count - 1)), largestStep);
}

} // namespace
