#pragma once

#include "audio/VAAudioManager.h"
#include "audio/VASoundEngine.h"
#include "engine/core/EngineTest.h"
#include "engine/core/files/VLFileUtils.h"
#include "platform/core/CompilerWarnings.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Every audio test mixes into openal-soft's loopback device: no sound card, no driver, and nothing plays on
// unless the test renders it, so "still playing" is a fact the test controls.
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        // The file-name resolver outlives every test: it exists before the count starts.
        VLFileUtils::sharedFileUtils();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        EngineTest::SetUp();
        VASoundEngine::setOutput(VASoundEngine::Output::Loopback);
    }
    void TearDown() override {
        VAAudioManager::end();
        EngineTest::TearDown();
    }

    struct Energy {
        double left = 0;
        double right = 0;
        double total() const { return left + right; }
    };
    // Mixes `frames` stereo frames and sums the squares of each channel.
    static Energy render(VASoundEngine* engine, int frames) {
        std::vector<std::int16_t> mix(static_cast<std::size_t>(frames) * 2);
        engine->renderSamples(mix.data(), frames);
        Energy energy;
        for (int i = 0; i < frames; ++i) {
            energy.left += std::pow(mix[static_cast<std::size_t>(i) * 2] / 32768.0, 2);
            energy.right += std::pow(mix[static_cast<std::size_t>(i) * 2 + 1] / 32768.0, 2);
        }
        return energy;
    }
};

// Writes WAV files byte by byte, so that tests can make the damaged and unusual ones too.
struct WavLayout {
    int format = 1; // 1 linear PCM
    int channels = 1;
    int bits = 16;
    int rate = 44100;
    int frames = 4410;
    bool bigEndian = false;
    // The data chunk's stated length; -1 for the true one.
    long statedDataBytes = -1;
    // Extra bytes of sample data beyond whole frames.
    int oddBytes = 0;
};

inline std::vector<std::uint8_t> wavBytes(const WavLayout& layout) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // GCC sees the growth of the file as a write out of its bounds.
    WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
    auto tag = [&out](const char* text) { out.insert(out.end(), text, text + 4); };
    WKL_GCC_BOUNDS_FALSE_ALARM_END
    const int blockAlign = layout.channels * layout.bits / 8;
    const std::uint32_t data = static_cast<std::uint32_t>(layout.frames * blockAlign + layout.oddBytes);
    tag(layout.bigEndian ? "RIFX" : "RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(static_cast<std::uint32_t>(layout.format), 2);
    put(static_cast<std::uint32_t>(layout.channels), 2);
    put(static_cast<std::uint32_t>(layout.rate), 4);
    put(static_cast<std::uint32_t>(layout.rate * blockAlign), 4);
    put(static_cast<std::uint32_t>(blockAlign), 2);
    put(static_cast<std::uint32_t>(layout.bits), 2);
    tag("data");
    put(layout.statedDataBytes < 0 ? data : static_cast<std::uint32_t>(layout.statedDataBytes), 4);
    // A loud 441 Hz square wave, whatever the layout.
    for (std::uint32_t i = 0; i < data; ++i) {
        const std::uint32_t frame = i / static_cast<std::uint32_t>(blockAlign);
        const bool high = (frame / 50) % 2 == 0;
        if (layout.bits == 8)
            out.push_back(high ? 200 : 56);
        else
            out.push_back(i % 2 == 0 ? 0x00 : (high ? 0x60 : 0xa0));
    }
    return out;
}

inline std::string writeWav(const std::string& path, const WavLayout& layout) {
    const std::vector<std::uint8_t> bytes = wavBytes(layout);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
