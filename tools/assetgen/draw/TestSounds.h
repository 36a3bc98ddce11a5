#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

// A few chip-style sounds and a short tune for the engine demo and the audio tests, synthesised in code:
// a rising blip, an engine hum that loops without a seam, a stereo chime at a lower rate, and an eight-second
// looping tune in Ogg Vorbis.
class TestSounds {
public:
    static constexpr std::string_view kBlip = "test_blip.wav";
    static constexpr std::string_view kEngineLoop = "test_engine_loop.wav";
    static constexpr std::string_view kChime = "test_chime.wav";
    static constexpr std::string_view kTune = "test_tune.ogg";

    static constexpr int kRate = 44100;
    static constexpr int kChimeRate = 22050;

    // Mono samples at kRate.
    static std::vector<std::int16_t> blip();
    // Mono samples at kRate: a whole number of periods, so the last sample leads into the first.
    static std::vector<std::int16_t> engineLoop();
    // Interleaved stereo at kChimeRate.
    static std::vector<std::int16_t> chime();
    // Interleaved stereo at kRate.
    static std::vector<std::int16_t> tune();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
