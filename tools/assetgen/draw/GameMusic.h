#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

// The game's tunes: short chiptune loops (pulse lead, triangle bass, arpeggios and noise drums), each with
// its own key, mode, tempo, chords and melody. The catalogue names them ".m4a"; they ship as Ogg Vorbis under
// the same base name. Stereo at 22,050 Hz, a whole number of bars long so that they loop.
class GameMusic {
public:
    static constexpr int kRate = 22050;

    struct Tune {
        std::string_view file; // as shipped (".ogg")
        int bpm;
        int root;      // semitones from A4 of the key's tonic
        int mode;      // 0 major, 1 minor, 2 mixolydian
        int chords[4]; // scale degrees (0-6) of the four bars of the progression
        double leadDuty;
        bool arpeggio;
        std::uint32_t seed;
    };

    static const std::vector<Tune>& tunes();
    // Interleaved stereo samples of one tune.
    static std::vector<std::int16_t> render(const Tune& tune);
    static double lengthInSeconds(const Tune& tune);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
