#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

// The game's 48 sound effects, synthesised in a chip style under the names the sound catalogue loads:
// engine loops that repeat without a seam at any pitch, crashes and explosions, gun shots and lasers,
// splashes, coins, menu clicks and swipes, victory fanfares, thunder, the crowd, and the boat systems.
// Mono 16-bit WAV at 22,050 Hz.
class GameSounds {
public:
    static constexpr int kRate = 22050;

    struct Effect {
        std::string_view file;
        // Made to repeat: its last sample leads into its first.
        bool loops;
        std::vector<std::int16_t> (*make)();
    };

    static const std::vector<Effect>& effects();
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
