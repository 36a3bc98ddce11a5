#pragma once

#include <cstdint>
#include <vector>

// A decoded sound: PCM bytes as OpenAL takes them, with their OpenAL format and sample rate.
struct VAPcmData {
    // OpenAL's format enums, spelled out so that callers need not include OpenAL.
    static constexpr int FormatMono8 = 0x1100;
    static constexpr int FormatMono16 = 0x1101;
    static constexpr int FormatStereo8 = 0x1102;
    static constexpr int FormatStereo16 = 0x1103;

    std::vector<std::uint8_t> bytes;
    int format = 0;
    int frequency = 0;
};
