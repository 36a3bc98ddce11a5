#pragma once

#include "audio/VAPcmData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class VASoundFile;

// Turns sound files into PCM for OpenAL buffers. A ".wav" name (any case) or a name without extension goes
// through the strict WAV reader, which takes only what the game's effects are made of: linear PCM,
// little-endian, one or two channels of 8 or 16 bits. Every other extension goes through libsndfile and
// comes out as 16-bit samples. Failures give nothing and one log line naming the file.
class VAAudioDecoder {
public:
    // The largest decoded sound accepted: a minute and a half of 16-bit stereo at 48 kHz is far more than
    // any effect, and keeps a lying header from asking for gigabytes.
    static constexpr std::size_t MaxDecodedBytes = 16u << 20;

    static std::optional<VAPcmData> decodeFile(const std::string& path);
    static bool usesWavReader(const std::string& path);

    // The WAV reader on bytes in memory. `name` is for the log line only.
    static std::optional<VAPcmData> readWav(std::span<const std::uint8_t> file, const std::string& name);
    // libsndfile's reading of a file, or of bytes in memory (`name` for the log line).
    static std::optional<VAPcmData> readConverted(const std::string& path);
    static std::optional<VAPcmData> readConverted(std::span<const std::uint8_t> bytes,
                                                  const std::string& name);

private:
    static std::optional<VAPcmData> decodeWhole(VASoundFile& file);
};
