/*
 * Decodes the bundled sound files and checks the audio itself: length, loudness, sample format,
 * clean looping, and that no two files hold the same recording. The effect tests get file names
 * from the catalogue by id, the tune test from shippedFileName. Each decodes to raw bytes, which
 * samplesOf turns into 16-bit values for the measuring helpers. A file that does not decode ends
 * its test at once, because the next lines read the decoded data.
 */
#include "PrivateHome.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioDecoder.h"
#include "audio/VALongAudioSource.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::int16_t> samplesOf(const VAPcmData& pcm) {
    std::vector<std::int16_t> samples(pcm.bytes.size() / 2);
    // Copied rather than cast, so the alignment of the byte buffer does not matter. An odd last
    // byte is dropped by the halving above.
    std::memcpy(samples.data(), pcm.bytes.data(), samples.size() * 2);
    return samples;
}

double rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (std::int16_t s : samples)
        sum += std::pow(s / 32768.0, 2);
    // Full scale is 1.0. The divisor is at least 1, so an empty file gives 0 and fails the
    // loudness check.
    return std::sqrt(sum / std::max<std::size_t>(1, samples.size()));
}

// Samples are widened to int before abs, as 32768 does not fit in 16 bits; a result of 32767 or
// 32768 means full scale.
int peak(const std::vector<std::int16_t>& samples) {
    int loudest = 0;
    for (std::int16_t s : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    return loudest;
}

// The step from the last frame into the first is no bigger than the biggest step inside (per channel).
bool loopsWithoutASeam(const std::vector<std::int16_t>& samples, int channels) {
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (int c = 0; c < channels; ++c) {
        auto at = [&](std::size_t frame) { return static_cast<int>(samples[frame * channels + c]); };
        int largest = 0;
        for (std::size_t i = 0; i + 1 < frames; ++i)
            largest = std::max(largest, std::abs(at(i + 1) - at(i)));
        // For 0, 100, 200, 100 the wrap is 100 and passes; for 0, 100, 200, 300 it is 300 against
        // a largest step of 100 and fails.
        if (std::abs(at(0) - at(frames - 1)) > largest)
            return false;
    }
    return true;
}

// Every effect the catalogue loads, read back the way the game reads it.
TEST(GameSoundsBundleTest, EveryEffectIsAnAudibleDistinctPcmFile) {
    std::set<std::vector<std::int16_t>> distinct;
    for (int id : WKLSounds::preloadOrder()) {
        const std::string file = WKLSounds::fileForSound(id);
        const auto pcm = VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/" + file);
        ASSERT_TRUE(pcm) << file;
        EXPECT_EQ(pcm->format, VAPcmData::FormatMono16) << file;
        const auto samples = samplesOf(*pcm);
        const double seconds = static_cast<double>(samples.size()) / pcm->frequency;
        EXPECT_GE(seconds, 0.04) << file;
        EXPECT_LE(seconds, 3.0) << file;
        EXPECT_GT(rms(samples), 0.03) << file;
        EXPECT_LT(peak(samples), 32767) << file << " is clipped";
        distinct.insert(samples);
    }
    // The catalogue preloads 49 ids, but 19 and 30 share a file, which the set of sample contents
    // counts once.
    EXPECT_EQ(distinct.size(), 48u) << "one sound per file";
}

TEST(GameSoundsBundleTest, EngineCrowdAndBoatSystemSoundsLoop) {
    for (int id : {0, 1, 2, 3, 24, 47, 48, 49, 50, 51}) {
        const std::string file = WKLSounds::fileForSound(id);
        const auto pcm = VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/" + file);
        ASSERT_TRUE(pcm) << file;
        EXPECT_TRUE(loopsWithoutASeam(samplesOf(*pcm), 1)) << file;
    }
}

TEST(GameSoundsBundleTest, EveryTuneIsADistinctStereoLoop) {
    const char* tunes[] = {"WKL_intro.m4a",  "WKL_tune_1.m4a", "WKL_tune_4.m4a",  "WKL_tune_5.m4a",
                           "WKL_tune_6.m4a", "WKL_tune_7.m4a", "WKL_tune_10.m4a", "WKL_tune_11.m4a"};
    std::set<std::vector<std::int16_t>> openings;
    for (const char* tune : tunes) {
        const std::string file = VALongAudioSource::shippedFileName(tune);
        const auto pcm = VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/" + file);
        ASSERT_TRUE(pcm) << file;
        EXPECT_EQ(pcm->format, VAPcmData::FormatStereo16) << file;
        const auto samples = samplesOf(*pcm);
        const double seconds = static_cast<double>(samples.size()) / 2 / pcm->frequency;
        EXPECT_GE(seconds, 8.0) << file;
        EXPECT_LE(seconds, 25.0) << file;
        EXPECT_GT(rms(samples), 0.05) << file;
        // Whole bars: the last note has died away by the end, so the loop's wrap is quiet.
        EXPECT_LT(std::abs(samples[samples.size() - 2]), 1500) << file;
        // 44100 interleaved values are 22050 stereo frames, so two tunes must already differ
        // within that stretch to count as two.
        openings.insert(std::vector<std::int16_t>(samples.begin(), samples.begin() + 44100));
    }
    EXPECT_EQ(openings.size(), 8u) << "every tune its own";
}

} // namespace
