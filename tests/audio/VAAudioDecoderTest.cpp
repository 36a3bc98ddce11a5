#include "AudioTest.h"

#include "TempDir.h"
#include "audio/VAAudioDecoder.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

TEST(VAAudioDecoderTest, ChoosesTheReaderByExtension) {
    EXPECT_TRUE(VAAudioDecoder::usesWavReader("Crash 1.wav"));
    EXPECT_TRUE(VAAudioDecoder::usesWavReader("LOUD.WAV"));
    EXPECT_TRUE(VAAudioDecoder::usesWavReader("sounds.v2/noextension"));
    EXPECT_FALSE(VAAudioDecoder::usesWavReader("tune.caf"));
    EXPECT_FALSE(VAAudioDecoder::usesWavReader("tune.ogg"));
}

TEST(VAAudioDecoderTest, TheWavReaderTakesExactlyTheGamesFormats) {
    struct Case {
        const char* what;
        WavLayout layout;
        std::optional<int> format; // nothing: rejected
    };
    const Case cases[] = {
        {"mono 16-bit", {}, VAPcmData::FormatMono16},
        {"stereo 16-bit", {.channels = 2}, VAPcmData::FormatStereo16},
        {"mono 8-bit", {.bits = 8}, VAPcmData::FormatMono8},
        {"stereo 8-bit at 22 kHz", {.channels = 2, .bits = 8, .rate = 22050}, VAPcmData::FormatStereo8},
        {"24-bit", {.bits = 24}, std::nullopt},
        {"big-endian", {.bigEndian = true}, std::nullopt},
        {"three channels", {.channels = 3}, std::nullopt},
        {"IEEE float", {.format = 3, .bits = 32}, std::nullopt},
        {"no samples", {.frames = 0}, std::nullopt},
        {"zero rate", {.rate = 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = wavBytes(c.layout);
        const std::optional<VAPcmData> pcm = VAAudioDecoder::readWav(bytes, c.what);
        ASSERT_EQ(pcm.has_value(), c.format.has_value()) << c.what;
        if (pcm) {
            EXPECT_EQ(pcm->format, *c.format) << c.what;
            EXPECT_EQ(pcm->frequency, c.layout.rate) << c.what;
            EXPECT_EQ(pcm->bytes.size(),
                      static_cast<std::size_t>(c.layout.frames * c.layout.channels * c.layout.bits / 8))
                << c.what;
        }
    }
}

TEST(VAAudioDecoderTest, LyingHeadersAreBelievedOnlyAsFarAsTheFileGoes) {
    // A data chunk that claims four gigabytes gets the bytes that are there, and no huge allocation; the
    // cut is said once.
    ::testing::internal::CaptureStderr();
    const auto huge =
        VAAudioDecoder::readWav(wavBytes({.frames = 100, .statedDataBytes = 0xfffffff0}), "huge");
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->bytes.size(), 200u);
    EXPECT_NE(log.find("'huge' is cut short: 200 of its 4294967280 bytes"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // A file that holds what it says loads without a word.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(VAAudioDecoder::readWav(wavBytes({.frames = 100}), "whole"));
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    // An odd length ends at the last whole frame.
    const auto odd = VAAudioDecoder::readWav(wavBytes({.channels = 2, .frames = 10, .oddBytes = 3}), "odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->bytes.size(), 40u);
    // Cut short inside the header, or just garbage.
    const std::vector<std::uint8_t> whole = wavBytes({});
    for (std::size_t cut : {0u, 11u, 20u, 40u, 44u})
        EXPECT_FALSE(VAAudioDecoder::readWav(std::span(whole).first(cut), "cut")) << cut;
    const std::vector<std::uint8_t> garbage(100, 0x5a);
    EXPECT_FALSE(VAAudioDecoder::readWav(garbage, "garbage"));
}

TEST(VAAudioDecoderTest, OtherExtensionsAreConvertedTo16Bit) {
    // The bundle's tune is Ogg Vorbis: it decodes to 16-bit stereo at its own rate.
    const std::optional<VAPcmData> tune =
        VAAudioDecoder::decodeFile(platform::Paths::bundleDir() + "/test_tune.ogg");
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->format, VAPcmData::FormatStereo16);
    EXPECT_EQ(tune->frequency, 44100);
    EXPECT_GT(tune->bytes.size(), 44100u * 4 * 7);

    TempDir dir;
    // A 24-bit file that the WAV reader refuses is fine for the converting reader under another name.
    const auto deep = VAAudioDecoder::decodeFile(writeWav(dir.path("deep.caf"), {.bits = 24}));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->format, VAPcmData::FormatMono16);
    EXPECT_EQ(deep->bytes.size(), 4410u * 2);
    EXPECT_FALSE(VAAudioDecoder::decodeFile(dir.path("missing.ogg")));

    // The same reader over bytes in memory gives the same sound; damaged bytes give none.
    std::ifstream in(platform::Paths::bundleDir() + "/test_tune.ogg", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::optional<VAPcmData> fromMemory = VAAudioDecoder::readConverted(bytes, "test_tune.ogg");
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->bytes, tune->bytes);
    EXPECT_FALSE(VAAudioDecoder::readConverted(std::vector<std::uint8_t>(500, 0x41), "garbage.ogg"));
}

} // namespace
