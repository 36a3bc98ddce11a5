#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// A small chip-style synthesiser for the game's sounds: voices of the classic console wave shapes with
// pitch sweeps, vibrato and simple envelopes, mixed into a mono track of doubles and then scaled to a
// chosen peak. Everything is computed from the sample index, so the same calls give the same bytes.
class Synth {
public:
    enum class Wave { Sine, Square, Saw, Triangle, Noise };

    struct Envelope {
        double attack = 0.004;  // seconds to full level
        double curve = 1.0;     // decay to silence over the note: level x (1 - t / length)^curve; 0 holds
        double release = 0.004; // seconds of fade at the end, so no note ends in a click
    };

    struct Voice {
        Wave wave = Wave::Square;
        double from = 440;   // Hz at the start
        double to = 0;       // Hz at the end (exponential sweep); 0 keeps `from`
        double start = 0;    // seconds
        double length = 0.1; // seconds
        double amplitude = 0.5;
        Envelope envelope{};
        double duty = 0.5; // square waves
        double vibratoHz = 0;
        double vibratoDepth = 0; // fraction of the frequency
        double lowPass = 0;      // Hz; 0 leaves the voice unfiltered
        std::uint32_t seed = 1;  // noise voices
    };

    Synth(int rate, double seconds);

    int rate() const { return rate_; }
    std::vector<double>& track() { return track_; }
    const std::vector<double>& track() const { return track_; }

    void add(const Voice& voice);
    // Plain PCM of the track scaled so that its loudest sample reaches `peak` (0-1).
    std::vector<std::int16_t> render(double peak = 0.85) const;

    static double noteHz(int semitonesFromA4);
    // A one-pole low-pass run twice over a track that repeats, so the filtered track repeats too.
    static void lowPassLoop(std::vector<double>& samples, double cutoffHz, int rate);

private:
    int rate_;
    std::vector<double> track_;
};

} // namespace assetgen
