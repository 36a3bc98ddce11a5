/*
 * Computes each test sound directly as 16-bit samples, using small oscillator helpers whose phase
 * is in radians, and encodes the results as WAV or Ogg. Sounds whose pitch changes accumulate
 * their phase; those with a fixed pitch derive it from the sample index. All randomness comes from
 * a fixed hash, so the samples depend on nothing but the code.
 */
#include "tools/assetgen/draw/TestSounds.h"

#include "tools/assetgen/draw/OggWriter.h"
#include "tools/assetgen/draw/WavWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// Limits before converting, so a loud mix flattens at the extremes instead of wrapping round; -1
// becomes -32767.
std::int16_t clip(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// Band-limited enough for chip sounds: a square softened by its first harmonics only.
double softSquare(double phase) {
    return (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) * 0.9;
}

// Starts at 1 for phase 0, crosses 0 at a quarter turn and reaches -1 at half a turn. The phase
// must not be negative, as fmod would keep the sign.
double triangleTestSound(double phase) {
    const double x = std::fmod(phase / (2 * std::numbers::pi), 1.0);
    return 4 * std::abs(x - 0.5) - 1;
}

// For example, 3 gives about 523.25 Hz and -21 about 130.81 Hz.
double noteFrequency(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

} // namespace

std::vector<std::int16_t> TestSounds::blip() {
    const int count = kRate / 5;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        // A fraction of the whole blip from 0 to 1, not seconds.
        const double t = static_cast<double>(i) / count;
        const double frequency = 880.0 * std::pow(2.0, t); // one octave up over the blip
        phase += 2 * std::numbers::pi * frequency / kRate;
        // A 200-sample attack avoids a click at the start, and the squared decay brings the level
        // close to zero by the last sample.
        const double envelope = std::min(1.0, i / 200.0) * std::pow(1.0 - t, 2.0);
        samples[static_cast<std::size_t>(i)] = clip(0.6 * envelope * softSquare(phase));
    }
    return samples;
}

std::vector<std::int16_t> TestSounds::engineLoop() {
    // 441 samples are one period of 100 Hz: half a second holds exactly 50 of them.
    const int count = kRate / 2;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * (i % 441) / 441.0;
        // Uses the same 441-sample period as phase, so both wrap together; the soft square at
        // twice the phase fits two periods into it.
        const double saw = 1.0 - 2.0 * (i % 441) / 441.0;
        // One throb lasts 4410 samples, so exactly five fit into the loop and the level, between
        // 0.5 and 1, also meets itself at the seam.
        const double throb = 0.75 + 0.25 * std::sin(2 * std::numbers::pi * i / (count / 5.0));
        samples[static_cast<std::size_t>(i)] = clip(0.35 * throb * (0.6 * saw + 0.4 * softSquare(2 * phase)));
    }
    return samples;
}

std::vector<std::int16_t> TestSounds::chime() {
    const int frames = kChimeRate / 2;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kChimeRate;
        // Falls to about 5% by the end of the half second, after a 60-sample attack.
        const double envelope = std::exp(-6.0 * t) * std::min(1.0, i / 60.0);
        const double left = std::sin(2 * std::numbers::pi * noteFrequency(3) * t);  // C5
        const double right = std::sin(2 * std::numbers::pi * noteFrequency(7) * t); // E5
        samples[static_cast<std::size_t>(i) * 2] = clip(0.5 * envelope * left);
        samples[static_cast<std::size_t>(i) * 2 + 1] = clip(0.5 * envelope * right);
    }
    return samples;
}

std::vector<std::int16_t> TestSounds::tune() {
    // Two bars of eight eighth notes each, played twice: a pentatonic lead over a walking bass, 120 bpm.
    constexpr std::array<int, 16> lead = {3, 5, 7, 10, 12, 10, 7, 5, 3, 7, 10, 15, 12, 10, 7, 10};
    constexpr std::array<int, 8> bass = {-21, -21, -14, -14, -16, -16, -19, -14};
    // An eighth note at 120 bpm is a quarter of a second, 11025 samples; 32 of them make 352800
    // frames, or eight seconds.
    const int noteLength = kRate / 4;
    const int notes = static_cast<int>(lead.size()) * 2;
    const int frames = noteLength * notes;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    // Both phases run on across note changes, so a new pitch starts where the last wave stood.
    double leadPhase = 0, bassPhase = 0;
    for (int i = 0; i < frames; ++i) {
        const int note = i / noteLength;
        const int within = i % noteLength;
        const double t = static_cast<double>(within) / noteLength;
        leadPhase +=
            2 * std::numbers::pi * noteFrequency(lead[static_cast<std::size_t>(note) % lead.size()]) / kRate;
        // Each bass entry lasts two eighth notes, so the 8 entries span the same 16 notes as the
        // lead.
        bassPhase += 2 * std::numbers::pi *
                     noteFrequency(bass[static_cast<std::size_t>(note / 2) % bass.size()]) / kRate;
        const double leadEnvelope = std::min(1.0, within / 100.0) * (1.0 - 0.7 * t);
        // The attack restarts every two eighth notes, in step with the bass entries, not on every
        // lead note.
        const double bassEnvelope = std::min(1.0, (i % (noteLength * 2)) / 100.0);
        // A tick of noise on every beat, from a fixed hash so the tune is the same each run.
        const std::uint32_t hash = static_cast<std::uint32_t>(i) * 2654435761u;
        // The hash's upper 16 bits map to -1 up to just under 1, and the tick fades to nothing
        // over 1500 samples.
        const double hat =
            (note % 2 == 0 && within < 1500) ? ((hash >> 16) / 32768.0 - 1.0) * (1.0 - within / 1500.0) : 0.0;
        const double l = 0.28 * leadEnvelope * softSquare(leadPhase);
        const double b = 0.32 * bassEnvelope * triangleTestSound(bassPhase);
        // The lead is slightly quieter on the left and the bass on the right, which spreads them
        // across the stereo field.
        samples[static_cast<std::size_t>(i) * 2] = clip(l * 0.8 + b + 0.08 * hat);
        samples[static_cast<std::size_t>(i) * 2 + 1] = clip(l + b * 0.8 + 0.06 * hat);
    }
    return samples;
}

// The sample vectors carry neither channel count nor rate, so the values passed here must match
// what each generator produces.
void TestSounds::write(BundleWriter& bundle) {
    bundle.writeBytes(kBlip, WavWriter::encode(blip(), 1, kRate));
    bundle.writeBytes(kEngineLoop, WavWriter::encode(engineLoop(), 1, kRate));
    bundle.writeBytes(kChime, WavWriter::encode(chime(), 2, kChimeRate));
    bundle.writeBytes(kTune, OggWriter::encode(tune(), 2, kRate));
}

} // namespace assetgen
