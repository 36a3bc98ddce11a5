#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace assetgen {

// Sound effects as the game's WAV reader takes them: RIFF WAVE, 16-bit little-endian linear PCM.
class WavWriter {
public:
    // Interleaved samples for `channels` (1 or 2) at `rate` Hz; std::invalid_argument for anything else.
    static std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, int channels, int rate);
};

} // namespace assetgen
