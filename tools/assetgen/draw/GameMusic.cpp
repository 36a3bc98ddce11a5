/*
 * Builds each tune from its table entry by drawing a melody and two rhythms from the entry's seed,
 * then scoring the progression twice over eight bars. Lead, bass, arpeggio and drums go into four
 * Synth tracks of equal length, which are mixed sample by sample into a stereo pair and scaled to
 * a common peak. Pitches are held as scale degrees until the last moment and turned into semitones
 * by degreeToSemitone. Writing renders and encodes the tunes in parallel tasks, then stores the
 * results in table order.
 */
#include "tools/assetgen/draw/GameMusic.h"

#include "tools/assetgen/draw/OggWriter.h"
#include "tools/assetgen/draw/Prng.h"
#include "tools/assetgen/draw/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>

namespace assetgen {

namespace {

constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
constexpr int kSlots = 8; // eighth notes per bar

constexpr std::array<std::array<int, 7>, 3> kScales = {{
    {0, 2, 4, 5, 7, 9, 11}, // major
    {0, 2, 3, 5, 7, 8, 10}, // minor
    {0, 2, 4, 5, 7, 9, 10}, // mixolydian
}};

// Rhythms of one bar: 1 starts a note on that eighth, 0 holds or rests.
constexpr std::array<std::array<int, kSlots>, 4> kRhythms = {{
    {1, 0, 1, 1, 0, 1, 1, 0},
    {1, 1, 0, 1, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 1, 1, 1},
    {1, 0, 0, 1, 0, 1, 0, 0},
}};

// Degrees run past both ends of the scale, seven to an octave. The division is floored because
// truncation would leave a negative step and index outside the scale: the bass degree -10 gives
// octave -2 and step 4, so -24 + 7 = -17 semitones in major.
int degreeToSemitone(int mode, int degree) {
    const auto& scale = kScales[static_cast<std::size_t>(mode)];
    const int octave = static_cast<int>(std::floor(degree / 7.0));
    const int step = degree - octave * 7;
    return octave * 12 + scale[static_cast<std::size_t>(step)];
}

// Leaves the end pitch at the Voice default, so a caller that wants a slide sets it afterwards, as
// the kick does.
Synth::Voice note(Synth::Wave wave, double hz, double start, double length, double amplitude, double curve,
                  double duty = 0.5) {
    Synth::Voice v;
    v.wave = wave;
    v.from = hz;
    v.start = start;
    v.length = length;
    v.amplitude = amplitude;
    v.duty = duty;
    v.envelope.curve = curve;
    v.envelope.release = 0.01;
    return v;
}

} // namespace

const std::vector<GameMusic::Tune>& GameMusic::tunes() {
    static const std::vector<Tune> list = {
        {"WKL_intro.ogg", 112, 3, 0, {0, 5, 3, 4}, 0.5, true, 1},
        {"WKL_tune_1.ogg", 150, 0, 1, {0, 5, 2, 6}, 0.25, false, 2},
        {"WKL_tune_4.ogg", 132, 5, 1, {0, 3, 4, 0}, 0.125, true, 3},
        {"WKL_tune_5.ogg", 160, 7, 0, {0, 4, 5, 3}, 0.25, true, 4},
        {"WKL_tune_6.ogg", 120, -2, 2, {0, 6, 3, 0}, 0.5, false, 5},
        {"WKL_tune_7.ogg", 144, 8, 0, {0, 3, 1, 4}, 0.125, false, 6},
        {"WKL_tune_10.ogg", 170, 2, 1, {0, 6, 5, 6}, 0.25, true, 7},
        {"WKL_tune_11.ogg", 104, 6, 0, {3, 4, 2, 5}, 0.5, true, 8},
    };
    return list;
}

// Whole bars at the tune's tempo: at 120 bpm, 32 beats take 16 seconds.
double GameMusic::lengthInSeconds(const Tune& tune) {
    return kBars * kBeatsPerBar * 60.0 / tune.bpm;
}

std::vector<std::int16_t> GameMusic::render(const Tune& tune) {
    const double beat = 60.0 / tune.bpm;
    const double eighth = beat / 2;
    const double seconds = lengthInSeconds(tune);
    Synth lead(kRate, seconds), bass(kRate, seconds), arp(kRate, seconds), drums(kRate, seconds);
    // Rhythms and melody share this one generator, so adding, dropping or reordering a draw
    // changes what follows it in every tune.
    Prng prng(tune.seed * 7919u + 13u);

    // The melody of the first four bars; the second four repeat it and end on the tonic.
    std::array<std::array<int, kSlots>, 4> melody{};
    const auto& rhythmA = kRhythms[static_cast<std::size_t>(prng.range(0, 3))];
    const auto& rhythmB = kRhythms[static_cast<std::size_t>(prng.range(0, 3))];
    int degree = 7 + tune.chords[0];
    for (int bar = 0; bar < 4; ++bar) {
        const int chord = tune.chords[bar];
        for (int slot = 0; slot < kSlots; ++slot) {
            if (slot == 0 || slot == 4) {
                // Strong beats land on a chord tone near the last note.
                const int tones[3] = {chord, chord + 2, chord + 4};
                int best = tones[prng.range(0, 2)] + 7;
                // Keeps the leap to a strong beat small by moving the tone one octave towards the
                // last note. From degree 7, a drawn 14 is 7 steps away and becomes 7; a drawn 17
                // becomes 10.
                if (std::abs(best - degree) > 4)
                    best += best > degree ? -7 : 7;
                degree = best;
            } else {
                degree += prng.range(-2, 2);
            }
            // Bounds the random walk, so the lead stays between a fourth below and an octave above
            // degree 7.
            degree = std::clamp(degree, 4, 14);
            melody[static_cast<std::size_t>(bar)][static_cast<std::size_t>(slot)] = degree;
        }
    }

    for (int bar = 0; bar < kBars; ++bar) {
        const int phraseBar = bar % 4;
        const int chord = tune.chords[phraseBar];
        const double barStart = bar * kBeatsPerBar * beat;
        const auto& rhythm = (bar % 2 == 0) ? rhythmA : rhythmB;
        // Lead.
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!rhythm[static_cast<std::size_t>(slot)])
                continue;
            // Counts the eighths up to the next start in this bar, so a note can't run over the
            // bar line. In the last rhythm, the start on slot 0 is held for 3.
            int held = 1;
            while (slot + held < kSlots && !rhythm[static_cast<std::size_t>(slot + held)])
                ++held;
            int d = melody[static_cast<std::size_t>(phraseBar)][static_cast<std::size_t>(slot)];
            // True just for the last note of the last bar, whatever its rhythm; degree 7 is the
            // tonic an octave up.
            if (bar == kBars - 1 && slot + held >= kSlots)
                d = 7; // the last note resolves home
            const double hz = Synth::noteHz(tune.root + degreeToSemitone(tune.mode, d));
            Synth::Voice v = note(Synth::Wave::Square, hz, barStart + slot * eighth, held * eighth * 0.9,
                                  0.32, 0.5, tune.leadDuty);
            v.vibratoHz = held >= 3 ? 5.5 : 0;
            v.vibratoDepth = 0.01;
            lead.add(v);
        }
        // Bass: root and fifth in eighths, two octaves down.
        for (int slot = 0; slot < kSlots; ++slot) {
            // Slots 2 and 6 take the fifth. With chord 0 the degrees are -14 and -10.
            const int d = chord + (slot % 4 == 2 ? 4 : 0) - 14;
            const double hz = Synth::noteHz(tune.root + degreeToSemitone(tune.mode, d));
            bass.add(note(Synth::Wave::Triangle, hz, barStart + slot * eighth, eighth * 0.85, 0.5, 0.3));
        }
        // Arpeggio of the chord in sixteenths, an octave below the lead.
        if (tune.arpeggio) {
            for (int sixteenth = 0; sixteenth < kSlots * 2; ++sixteenth) {
                // Cycles root, third and fifth. Sixteen steps don't divide by three, so the cycle
                // starts again on the root at each bar.
                const int d = chord + 2 * (sixteenth % 3);
                const double hz = Synth::noteHz(tune.root + degreeToSemitone(tune.mode, d));
                arp.add(note(Synth::Wave::Square, hz, barStart + sixteenth * eighth / 2, eighth / 2 * 0.8,
                             0.12, 1.0, 0.125));
            }
        }
        // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
        for (int b = 0; b < kBeatsPerBar; ++b) {
            const double at = barStart + b * beat;
            if (b % 2 == 0) {
                Synth::Voice kick = note(Synth::Wave::Sine, 150, at, 0.12, 0.8, 2);
                kick.to = 45;
                drums.add(kick);
            } else {
                Synth::Voice snare = note(Synth::Wave::Noise, 6000, at, 0.14, 0.45, 2.5);
                snare.seed = static_cast<std::uint32_t>(bar * 8 + b);
                drums.add(snare);
            }
            for (int half = 0; half < 2; ++half) {
                Synth::Voice hat = note(Synth::Wave::Noise, 14000, at + half * eighth, 0.03, 0.12, 3);
                // Hats count from 1000 and snares stay below 60, so each noise hit has a seed of
                // its own.
                hat.seed = static_cast<std::uint32_t>(1000 + bar * 16 + b * 2 + half);
                drums.add(hat);
            }
        }
    }

    // The four tracks were made with the same rate and length, so one index serves them all.
    const std::size_t frames = lead.track().size();
    std::vector<double> left(frames), right(frames);
    double loudest = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double l = lead.track()[i], b = bass.track()[i], a = arp.track()[i], d = drums.track()[i];
        // Lead leans right and arpeggio left, while bass and drums stay centred.
        left[i] = 0.8 * l + b + 1.0 * a + d;
        right[i] = 1.0 * l + b + 0.6 * a + d;
        loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
    }
    // One factor for both channels keeps their balance. A loudest sample of 2.0 gives 0.425, so
    // the peak lands near 27852 and the 16-bit casts can't overflow; silence gives 0 instead of a
    // division by zero.
    const double scale = loudest > 0 ? 0.85 / loudest : 0.0;
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        out[i * 2] = static_cast<std::int16_t>(std::lround(left[i] * scale * 32767.0));
        out[i * 2 + 1] = static_cast<std::int16_t>(std::lround(right[i] * scale * 32767.0));
    }
    return out;
}

void GameMusic::write(BundleWriter& bundle) {
    // Encoding is most of the generator's time: the tunes are encoded side by side, written in order.
    std::vector<std::future<std::vector<std::uint8_t>>> encoded;
    // The tasks hold references into the static list, which outlives them.
    for (const Tune& tune : tunes())
        encoded.push_back(
            std::async(std::launch::async, [&tune] { return OggWriter::encode(render(tune), 2, kRate); }));
    for (std::size_t i = 0; i < encoded.size(); ++i)
        bundle.writeBytes(tunes()[i].file, encoded[i].get());
}

} // namespace assetgen
