#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace assetgen {

// Music as it ships: Ogg Vorbis, encoded in memory through libsndfile.
class OggWriter {
public:
    // Interleaved 16-bit samples for 1 or 2 channels; `quality` from 0 (small) to 1 (best).
    // std::runtime_error when the encoder refuses.
    static std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, int channels, int rate,
                                            double quality = 0.4);
};

} // namespace assetgen
