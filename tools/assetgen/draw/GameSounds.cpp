/*
 * Synthesises the game's sound effects as mono 16-bit samples and writes each one to the bundle as
 * a WAV file. The loops are computed sample by sample from sines and periodic noise, then pass
 * through finishSound; the one-shots add a few shaped voices to a Synth and render it. The effects
 * table ties each file name to a function with its parameters and fixed noise seeds, and nothing
 * is rendered until the write step calls that function. A loop's frequencies and its length depend
 * on each other, so neither can be changed alone.
 */
#include "tools/assetgen/draw/GameSounds.h"

#include "tools/assetgen/draw/Prng.h"
#include "tools/assetgen/draw/Synth.h"
#include "tools/assetgen/draw/WavWriter.h"

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr int kRate = GameSounds::kRate;
using Wave = Synth::Wave;
using Voice = Synth::Voice;

double hz(int semitonesFromA4) {
    return Synth::noteHz(semitonesFromA4);
}

// Start and length are in seconds, and the pitch goes from `from` to `to` in hertz. Callers that
// play plain notes, such as coinSound, pass 0 for `to`.
Voice tone(Wave wave, double from, double to, double start, double length, double amplitude,
           double curve = 1.0, double attack = 0.004) {
    Voice v;
    v.wave = wave;
    v.from = from;
    v.to = to;
    v.start = start;
    v.length = length;
    v.amplitude = amplitude;
    v.envelope.curve = curve;
    v.envelope.attack = attack;
    return v;
}

// A noise voice with a shorter attack than a plain tone, 2 ms against 4 ms, for a harder onset.
// The seed picks the noise, so layers that should differ need different seeds.
Voice noise(double from, double to, double start, double length, double amplitude, double curve,
            double lowPass, std::uint32_t seed) {
    Voice v = tone(Wave::Noise, from, to, start, length, amplitude, curve, 0.002);
    v.lowPass = lowPass;
    v.seed = seed;
    return v;
}

// ---- loops: every part repeats a whole number of times over the loop, so the end runs into the start ----

std::vector<double> periodicNoise(std::size_t count, std::uint32_t seed, double lowPass) {
    // The buffer is exactly one loop long and is filtered as a loop, so the noise has no seam
    // where the end meets the start. An ordinary filter starting from rest would leave one.
    Prng prng(seed);
    std::vector<double> samples(count);
    for (double& s : samples)
        s = prng.unit() * 2.0 - 1.0;
    Synth::lowPassLoop(samples, lowPass, kRate);
    return samples;
}

// Borrows Synth for its final rendering: the track it made is replaced by the finished samples,
// and the length is worked out from their count so that both agree.
std::vector<std::int16_t> finishSound(const std::vector<double>& samples, double peak = 0.8) {
    Synth synth(kRate, static_cast<double>(samples.size()) / kRate);
    synth.track() = samples;
    return synth.render(peak);
}

// Half a second: every frequency is a multiple of 2 Hz.
std::vector<std::int16_t> engineLoop(int fundamentalHz, int harmonics, double rumble, double firing,
                                     std::uint32_t seed) {
    // In half a second a tone of f hertz makes f / 2 cycles, so an odd frequency would stop
    // halfway through a cycle and click at the seam.
    const std::size_t count = kRate / 2;
    const std::vector<double> grit = periodicNoise(count, seed, 500);
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double body = 0;
        for (int h = 1; h <= harmonics; ++h)
            body += std::sin(2 * std::numbers::pi * fundamentalHz * h * t) / h;
        // Cylinder beats at half the fundamental and a slow throb at 4 Hz.
        const double beat =
            1.0 - firing + firing * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * (fundamentalHz / 2) * t));
        // Two cycles per loop, between 0.7 and 1.
        const double throb = 0.85 + 0.15 * std::sin(2 * std::numbers::pi * 4 * t);
        out[i] = (body * beat + rumble * grit[i] * 6) * throb;
    }
    return finishSound(out, 0.7);
}

std::vector<std::int16_t> crowd() {
    // Two seconds of band-limited murmur that swells into cheers twice and settles.
    const std::size_t count = kRate * 2;
    // The first two noises share a seed on purpose: they are the same noise filtered at two
    // cutoffs, so bright minus dull cancels the lows and leaves roughly the band from 300 to 2200
    // Hz. With different seeds nothing would cancel.
    const std::vector<double> bright = periodicNoise(count, 24, 2200);
    const std::vector<double> dull = periodicNoise(count, 24, 300);
    const std::vector<double> voices = periodicNoise(count, 77, 900);
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Over two seconds these make one and three whole cycles. The weights keep the swell
        // between 0.1 and 1, so it never turns negative and flips the sound.
        const double swell = 0.55 + 0.3 * std::sin(2 * std::numbers::pi * 0.5 * t) +
                             0.15 * std::sin(2 * std::numbers::pi * 1.5 * t + 1);
        // A chorus of "ooh": vowel-like tones at 200-420 Hz, each moving in whole cycles over the loop.
        double ooh = 0;
        for (int k = 0; k < 6; ++k) {
            // The six tones step from 200 to 420 Hz. Their phase wobbles run at 1 to 3.5 Hz in
            // half-hertz steps, which is 2 to 7 whole cycles over the loop.
            const double f = 200 + 44 * k;
            ooh += std::sin(2 * std::numbers::pi * f * t +
                            0.4 * std::sin(2 * std::numbers::pi * (k + 2) * 0.5 * t)) /
                   (k + 2);
        }
        // The chorus is multiplied by the swell twice, so it fades faster than the noise: at a
        // swell of 0.5 the noise is halved and the chorus quartered.
        out[i] = swell * ((bright[i] - dull[i]) * 5 + voices[i] * 3 + 0.15 * ooh * swell);
    }
    return finishSound(out, 0.6);
}

// One second: every frequency is a whole number of hertz.
std::vector<std::int16_t> repairLoop() {
    const std::size_t count = kRate;
    const std::vector<double> grit = periodicNoise(count, 48, 4000);
    std::vector<double> out(count);
    // Eight clicks a second. An even number is needed for the high and low pings to keep
    // alternating across the seam.
    const std::size_t clickEvery = count / 8;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Restarts from zero at each click and drives both decays. The click falls to about a
        // third in 8 ms and the ping in 25 ms; after the 125 ms to the next click the ping is
        // below 1 percent, so the jump back to full level starts from near silence.
        const double sinceClick = static_cast<double>(i % clickEvery) / kRate;
        const bool second = (i / clickEvery) % 2 == 1;
        // A ratchet: a click of grit and a ringing ping, alternating high and low, over a low motor hum.
        const double click = grit[i] * std::exp(-sinceClick * 120) * 1.2;
        const double ping =
            std::sin(2 * std::numbers::pi * (second ? 1760 : 2217) * t) * std::exp(-sinceClick * 40) * 0.5;
        // The hum pulses at 8 Hz, the same rate as the clicks.
        const double hum =
            0.25 *
            (std::sin(2 * std::numbers::pi * 110 * t) + 0.5 * std::sin(2 * std::numbers::pi * 220 * t)) *
            (0.7 + 0.3 * std::sin(2 * std::numbers::pi * 8 * t));
        out[i] = click + ping + hum;
    }
    return finishSound(out, 0.75);
}

std::vector<std::int16_t> boostLoop() {
    const std::size_t count = kRate;
    const std::vector<double> roar = periodicNoise(count, 49, 1800);
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A jet: a roar with a turbine whine that flutters six times a second.
        const double whine =
            std::sin(2 * std::numbers::pi * 880 * t) + 0.5 * std::sin(2 * std::numbers::pi * 1320 * t);
        // Swings between 0.2 and 1, so the whine dips but doesn't drop out. Six hertz, like 880
        // and 1320, fits the one-second loop in whole cycles.
        const double flutter = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 6 * t);
        out[i] = roar[i] * 5 + 0.35 * whine * flutter;
    }
    return finishSound(out, 0.75);
}

std::vector<std::int16_t> stunLoop() {
    const std::size_t count = kRate;
    const std::vector<double> crackle = periodicNoise(count, 50, 6000);
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Mains buzz (odd harmonics of 60 Hz) and crackle in bursts twelve times a second.
        double buzz = 0;
        // Harmonics 1, 3, 5 up to 15, each at 1/h, approach a square wave; the highest is 900 Hz.
        for (int h = 1; h <= 15; h += 2)
            buzz += std::sin(2 * std::numbers::pi * 60 * h * t) / h;
        // Clamping must come before the squaring below. Squaring a bare sine would turn its
        // negative halves into bursts too, giving 24 a second instead of 12.
        const double gate = std::max(0.0, std::sin(2 * std::numbers::pi * 12 * t));
        out[i] = 0.6 * buzz + crackle[i] * 3 * gate * gate;
    }
    return finishSound(out, 0.7);
}

std::vector<std::int16_t> shieldLoop() {
    const std::size_t count = kRate;
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A shimmering force field: close pairs of tones beating slowly, breathing twice a second.
        const double field =
            std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 221 * t) +
            0.6 * std::sin(2 * std::numbers::pi * 330 * t) + 0.6 * std::sin(2 * std::numbers::pi * 333 * t) +
            0.3 * std::sin(2 * std::numbers::pi * 880 * t) * std::sin(2 * std::numbers::pi * 3 * t);
        out[i] = field * (0.75 + 0.25 * std::sin(2 * std::numbers::pi * 2 * t));
    }
    return finishSound(out, 0.7);
}

// ---- one-shots ----

std::vector<std::int16_t> crash1() {
    Synth s(kRate, 0.7);
    s.add(noise(3000, 600, 0, 0.7, 1.0, 2.5, 0, 5));
    s.add(tone(Wave::Sine, 110, 45, 0, 0.35, 0.9, 1.5));
    s.add(tone(Wave::Square, 233, 180, 0.01, 0.25, 0.2, 2));
    return s.render();
}

std::vector<std::int16_t> crash2() {
    Synth s(kRate, 0.9);
    s.add(noise(5000, 1500, 0, 0.9, 0.9, 2, 0, 6));
    // Twisted metal: inharmonic squares that bend down.
    s.add(tone(Wave::Square, 347, 290, 0, 0.6, 0.25, 2));
    s.add(tone(Wave::Square, 523, 410, 0.02, 0.5, 0.2, 2));
    s.add(tone(Wave::Sine, 90, 40, 0, 0.3, 0.8, 1));
    return s.render();
}

std::vector<std::int16_t> explosion() {
    Synth s(kRate, 1.4);
    s.add(noise(2400, 120, 0, 1.4, 1.0, 1.6, 0, 7));
    // A second, duller layer enters 50 ms after the blast and ends at 1.25 s, inside the 1.4 s
    // track. Its own seed keeps it from repeating the first noise.
    s.add(noise(800, 60, 0.05, 1.2, 0.6, 1.2, 400, 17));
    s.add(tone(Wave::Sine, 80, 30, 0, 0.6, 1.0, 1.2));
    return s.render(0.9);
}

// The echo is the delay in seconds before a second, quieter burst, and 0 leaves it out. At 0.16 it
// ends at 0.36 s, within the fixed half second; a delay above 0.3 would run past the end.
std::vector<std::int16_t> heavyShot(double crackHz, double bodyHz, double echo, std::uint32_t seed) {
    Synth s(kRate, 0.5);
    s.add(noise(crackHz, crackHz / 4, 0, 0.18, 1.0, 2.5, 0, seed));
    s.add(tone(Wave::Sine, bodyHz, 38, 0, 0.35, 1.0, 1.5));
    if (echo > 0)
        s.add(noise(crackHz / 2, crackHz / 8, echo, 0.2, 0.35, 2, 0, seed + 1));
    return s.render();
}

std::vector<std::int16_t> lightShot(double from, double to, double length, std::uint32_t seed) {
    Synth s(kRate, length);
    // The noise covers the first 60 percent of the shot, 0.09 s of 0.15, and leaves the end to the
    // falling square.
    s.add(noise(8000, 2000, 0, length * 0.6, 0.8, 3, 0, seed));
    s.add(tone(Wave::Square, from, to, 0, length, 0.5, 2));
    return s.render();
}

std::vector<std::int16_t> hit() {
    Synth s(kRate, 0.22);
    s.add(tone(Wave::Sine, 160, 60, 0, 0.2, 1.0, 2));
    s.add(noise(6000, 3000, 0, 0.05, 0.7, 2, 0, 12));
    s.add(tone(Wave::Square, 420, 300, 0, 0.08, 0.25, 2));
    return s.render();
}

std::vector<std::int16_t> machineGunSound(int shots, double every, double whirHz, std::uint32_t seed) {
    // Room for every shot plus 0.12 s at the end: 12 shots at 0.045 s make 0.66 s.
    const double length = shots * every + 0.12;
    Synth s(kRate, length);
    for (int i = 0; i < shots; ++i) {
        const double at = i * every;
        // Each shot lasts 90 percent of its interval, leaving a small gap, and the changing seed
        // keeps the shots from sounding like copies of one sample.
        s.add(noise(7000, 1800, at, every * 0.9, 1.0, 2.5, 0, seed + static_cast<std::uint32_t>(i)));
        s.add(tone(Wave::Sine, 150, 60, at, every * 0.9, 0.7, 2));
    }
    // A whirHz of 0 means no motor. Otherwise the whir climbs by 30 percent over the whole burst,
    // from 140 to 182 Hz for the call below.
    if (whirHz > 0) {
        Voice whir = tone(Wave::Saw, whirHz, whirHz * 1.3, 0, length, 0.15, 0.5, 0.05);
        s.add(whir);
    }
    return s.render();
}

std::vector<std::int16_t> arpeggio(const std::vector<int>& notes, double step, double length, Wave wave,
                                   double duty, double tail) {
    // Notes start one step apart and the last one also gets the tail. Five notes of 0.07 s with a
    // tail of 0.2 s make 0.55 s: the last starts at 0.28 and lasts 0.27, ending with the track. A
    // length greater than the step would carry it past the end.
    Synth s(kRate, step * static_cast<double>(notes.size()) + tail);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        Voice v = tone(wave, hz(notes[i]), 0, step * static_cast<double>(i), last ? length + tail : length,
                       0.6, last ? 1.2 : 0.3);
        v.duty = duty;
        s.add(v);
    }
    return s.render(0.8);
}

std::vector<std::int16_t> powerUp3() {
    Synth s(kRate, 0.75);
    // Two octaves up, from 9 semitones below A4 to 15 above. The triangle below makes the same
    // climb an octave lower.
    Voice sweep = tone(Wave::Square, hz(-9), hz(15), 0, 0.7, 0.6, 0.6);
    sweep.vibratoHz = 14;
    sweep.vibratoDepth = 0.06;
    sweep.duty = 0.25;
    s.add(sweep);
    s.add(tone(Wave::Triangle, hz(-21), hz(3), 0, 0.7, 0.5, 0.6));
    return s.render();
}

std::vector<std::int16_t> rocketSound() {
    Synth s(kRate, 1.1);
    // Ignition, then the hiss of the motor passing by.
    s.add(noise(600, 3500, 0, 0.4, 0.7, 0.3, 0, 17));
    s.add(noise(3500, 900, 0.35, 0.75, 0.8, 1.5, 0, 27));
    s.add(tone(Wave::Saw, 70, 110, 0, 1.0, 0.3, 1, 0.05));
    return s.render();
}

std::vector<std::int16_t> splash() {
    Synth s(kRate, 0.8);
    s.add(noise(9000, 1200, 0, 0.8, 1.0, 2.2, 3500, 18));
    // Bubbles: quick rising blips.
    const double bubbles[] = {0.12, 0.2, 0.27, 0.36, 0.45};
    // The count must match the list of start times above. Later bubbles are pitched higher, the
    // first rising from 500 to 1100 Hz and the last from 860 to 1580.
    for (int i = 0; i < 5; ++i)
        s.add(tone(Wave::Sine, 500 + 90 * i, 1100 + 120 * i, bubbles[i], 0.05, 0.25, 1));
    return s.render();
}

std::vector<std::int16_t> piewPiew() {
    Synth s(kRate, 0.38);
    for (int i = 0; i < 2; ++i) {
        // Starts are 0.17 s apart and each shot lasts 0.16, so 10 ms of silence separates the two.
        Voice v = tone(Wave::Square, 1900, 280, 0.17 * i, 0.16, 0.6, 1);
        v.duty = 0.25;
        s.add(v);
    }
    return s.render();
}

std::vector<std::int16_t> weaponX1() {
    Synth s(kRate, 0.45);
    Voice zap = tone(Wave::Square, 1200, 150, 0, 0.42, 0.6, 1);
    // At 45 swings a second the ear hears roughness rather than a wobble.
    zap.vibratoHz = 45;
    zap.vibratoDepth = 0.3;
    s.add(zap);
    s.add(tone(Wave::Sine, 2400, 300, 0, 0.3, 0.3, 1.5));
    return s.render();
}

std::vector<std::int16_t> weaponX2() {
    Synth s(kRate, 0.55);
    Voice warble = tone(Wave::Triangle, 900, 200, 0, 0.52, 0.7, 0.8);
    // Half the rate of weaponX1's vibrato and shallower, so it is closer to an audible warble.
    warble.vibratoHz = 22;
    warble.vibratoDepth = 0.2;
    s.add(warble);
    s.add(noise(4000, 800, 0, 0.3, 0.3, 2, 0, 21));
    return s.render();
}

std::vector<std::int16_t> plasmaBallSound() {
    Synth s(kRate, 0.7);
    Voice wobble = tone(Wave::Saw, 90, 260, 0, 0.65, 0.6, 0.7, 0.02);
    wobble.vibratoHz = 11;
    wobble.vibratoDepth = 0.25;
    wobble.lowPass = 1400;
    s.add(wobble);
    // Runs exactly an octave above the wobble, 180 to 520 Hz against 90 to 260, with the same
    // vibrato, timing and curve. Change the two together or they drift apart and stop sounding
    // like one body.
    Voice glow = tone(Wave::Sine, 180, 520, 0, 0.65, 0.4, 0.7, 0.02);
    glow.vibratoHz = 11;
    glow.vibratoDepth = 0.25;
    s.add(glow);
    return s.render();
}

std::vector<std::int16_t> stunnerGun() {
    Synth s(kRate, 0.55);
    // A deep, fast vibrato on a very low square gives the buzz; the high noise below adds the
    // sparks and the short square the initial snap.
    Voice buzz = tone(Wave::Square, 95, 70, 0, 0.5, 0.5, 0.8);
    buzz.vibratoHz = 30;
    buzz.vibratoDepth = 0.4;
    s.add(buzz);
    s.add(noise(11000, 6000, 0, 0.5, 0.45, 1.2, 0, 23));
    s.add(tone(Wave::Square, 2600, 1800, 0, 0.12, 0.2, 1));
    return s.render();
}

std::vector<std::int16_t> coinSound() {
    Synth s(kRate, 0.4);
    // The classic two-note coin: B5 then a held E6.
    s.add(tone(Wave::Square, hz(14), 0, 0, 0.07, 0.6, 0));
    // Starts the moment the first note ends and fills the track: 0.07 + 0.33 = 0.4 s.
    s.add(tone(Wave::Square, hz(19), 0, 0.07, 0.33, 0.6, 1.2));
    return s.render();
}

std::vector<std::int16_t> coinRoll() {
    Synth s(kRate, 0.75);
    // Four pairs, each rising 5 semitones, beginning with the pair coinSound plays. The loop below
    // counts on there being eight notes, and gives the last, at 0.525 s, a longer ring that ends
    // at 0.725.
    const int notes[] = {14, 19, 16, 21, 19, 24, 21, 26};
    for (int i = 0; i < 8; ++i)
        s.add(tone(Wave::Square, hz(notes[i]), 0, 0.075 * i, i == 7 ? 0.2 : 0.07, 0.5, i == 7 ? 1.2 : 0.3));
    return s.render();
}

std::vector<std::int16_t> gunTrigger() {
    Synth s(kRate, 0.18);
    s.add(noise(12000, 9000, 0, 0.02, 1.0, 2, 0, 27));
    s.add(tone(Wave::Square, 1800, 1500, 0, 0.015, 0.4, 2));
    // The second click, 90 ms after the first, is pitched lower and lasts a little longer, so the
    // two read as separate parts of one mechanism.
    s.add(noise(9000, 6000, 0.09, 0.03, 0.9, 2, 0, 28));
    s.add(tone(Wave::Square, 1100, 900, 0.09, 0.02, 0.4, 2));
    return s.render();
}

std::vector<std::int16_t> laserSound() {
    Synth s(kRate, 0.32);
    Voice beam = tone(Wave::Sine, 2600, 600, 0, 0.3, 0.7, 1);
    beam.vibratoHz = 60;
    beam.vibratoDepth = 0.08;
    s.add(beam);
    // Follows the beam an octave lower, 1300 to 300 Hz against 2600 to 600, without the vibrato.
    // The narrow pulse makes it thin and bright.
    Voice edge = tone(Wave::Square, 1300, 300, 0, 0.25, 0.25, 1.5);
    edge.duty = 0.125;
    s.add(edge);
    return s.render();
}

std::vector<std::int16_t> startLight() {
    Synth s(kRate, 0.3);
    Voice beep = tone(Wave::Square, hz(12), 0, 0, 0.28, 0.6, 0.2);
    s.add(beep);
    return s.render(0.75);
}

std::vector<std::int16_t> textRoll() {
    // Kept to 50 ms, with the tick ending 5 ms before the track does.
    Synth s(kRate, 0.05);
    Voice tick = tone(Wave::Square, 1250, 0, 0, 0.045, 0.6, 1.5);
    tick.duty = 0.25;
    s.add(tick);
    return s.render(0.6);
}

std::vector<std::int16_t> thunder() {
    Synth s(kRate, 2.8);
    // The crack, then rolling rumble that comes back twice.
    s.add(noise(9000, 2000, 0, 0.25, 1.0, 2, 0, 32));
    // The long rumble starts under the crack and lasts nearly to the end. The two later rolls
    // start at 0.7 and 1.4 s with lower cutoffs, 200 and 180 Hz after 250, so each return is
    // duller.
    s.add(noise(900, 90, 0.05, 2.7, 1.0, 1.3, 250, 33));
    s.add(noise(700, 120, 0.7, 1.2, 0.6, 1.5, 200, 34));
    s.add(noise(500, 100, 1.4, 1.3, 0.5, 1.5, 180, 35));
    return s.render(0.9);
}

// Uses the step as the note length too, so the notes touch and the last one ends with the track.
// Two notes at 0.05 s come to 0.16 s with the tail.
std::vector<std::int16_t> menuBlip(const std::vector<int>& notes, double step, Wave wave) {
    return arpeggio(notes, step, step, wave, 0.5, 0.06);
}

std::vector<std::int16_t> acceptChord() {
    Synth s(kRate, 0.25);
    // A major chord with its root doubled an octave up, all four notes starting together.
    for (int note : {3, 7, 10, 15})
        s.add(tone(Wave::Square, hz(note), 0, 0, 0.24, 0.3, 1.5));
    return s.render(0.75);
}

// The direction of the sweep sets the character: 1500 to 9000 Hz rises, 8000 to 1200 Hz falls.
std::vector<std::int16_t> swipe(double from, double to, std::uint32_t seed) {
    Synth s(kRate, 0.22);
    s.add(noise(from, to, 0, 0.21, 0.8, 0.8, 0, seed));
    return s.render(0.7);
}

// Times are in beats, so one tempo argument stretches a whole fanfare; the semitone counts from
// A4.
struct FanfareNote {
    int semitone;
    double beat;   // start
    double length; // beats
};

std::vector<std::int16_t> fanfare(const std::vector<FanfareNote>& lead, int bassRoot, double beatSeconds,
                                  double totalBeats, bool drum) {
    // The lead must end by totalBeats. The first-place tune's last note starts at beat 4 and lasts
    // 2, which matches its total of 6, and at 0.2 s a beat the track is 1.25 s.
    Synth s(kRate, beatSeconds * totalBeats + 0.05);
    for (const FanfareNote& n : lead) {
        Voice v =
            tone(Wave::Square, hz(n.semitone), 0, n.beat * beatSeconds, n.length * beatSeconds, 0.45, 0.4);
        v.duty = 0.25;
        s.add(v);
        // Shadows each lead note 5 semitones lower at under half its level.
        Voice harmony =
            tone(Wave::Square, hz(n.semitone - 5), 0, n.beat * beatSeconds, n.length * beatSeconds, 0.2, 0.6);
        s.add(harmony);
    }
    // One bass note per beat, root on even beats and the fifth, 7 semitones up, on odd ones. A
    // total of 6 gives beats 0 to 5.
    for (double beat = 0; beat < totalBeats - 0.01; beat += 1)
        s.add(tone(Wave::Triangle, hz(bassRoot + (static_cast<int>(beat) % 2 ? 7 : 0)), 0, beat * beatSeconds,
                   beatSeconds * 0.9, 0.45, 0.3));
    if (drum)
        for (double beat = 0; beat < totalBeats - 0.01; beat += 0.5)
            s.add(noise(static_cast<int>(beat * 2) % 2 ? 9000 : 2500, 0, beat * beatSeconds, 0.08, 0.25, 2, 0,
                        static_cast<std::uint32_t>(beat * 10) + 40));
    return s.render(0.85);
}

std::vector<std::int16_t> spinningNews() {
    Synth s(kRate, 1.1);
    // The newspaper spinning in: a whirl that speeds up, then the thump of the page landing.
    for (int i = 0; i < 8; ++i) {
        // Each gap is 0.8 of the one before, and dividing by 1 - 0.8^8 scales the series to end at
        // 0.81 s if there were a ninth whirl. The second starts at about 0.195 s and the eighth at
        // 0.769, ending before the thump at 0.88.
        const double at = 0.9 * (1 - std::pow(0.8, i)) / (1 - std::pow(0.8, 8)) * 0.9;
        s.add(noise(1500 + 500 * i, 5000, at, 0.09, 0.5, 1, 0, 45 + static_cast<std::uint32_t>(i)));
    }
    s.add(tone(Wave::Square, hz(-12), hz(12), 0, 0.85, 0.25, 0.3));
    s.add(tone(Wave::Sine, 120, 50, 0.88, 0.2, 0.9, 1.5));
    return s.render();
}

std::vector<std::int16_t> jump() {
    Synth s(kRate, 0.55);
    Voice boing = tone(Wave::Triangle, 150, 620, 0, 0.52, 0.8, 1.2);
    boing.vibratoHz = 18;
    boing.vibratoDepth = 0.12;
    s.add(boing);
    // Twice the boing's pitch at both ends and much quieter, so it colours the bounce as an
    // overtone. It stops earlier and has no vibrato.
    Voice spring = tone(Wave::Square, 300, 1240, 0, 0.4, 0.15, 1.5);
    spring.duty = 0.125;
    s.add(spring);
    return s.render();
}

} // namespace

// Built on the first call and shared after that. The file names, spaces and mixed case included,
// go to the bundle unchanged, so renaming an entry renames the shipped file.
const std::vector<GameSounds::Effect>& GameSounds::effects() {
    static const std::vector<Effect> list = {
        {"WKL_acceleration.wav", true, [] { return engineLoop(64, 10, 0.25, 0.5, 100); }},
        {"AccellC.wav", true, [] { return engineLoop(52, 14, 0.35, 0.6, 101); }},
        {"AccellD.wav", true, [] { return engineLoop(76, 9, 0.2, 0.45, 102); }},
        {"AccellE.wav", true, [] { return engineLoop(96, 7, 0.15, 0.35, 103); }},
        {"Crash 1.wav", false, crash1},
        {"Crash 2.wav", false, crash2},
        {"Explosion 3a.wav", false, explosion},
        {"Gun shot Heavy 1.wav", false, [] { return heavyShot(5000, 140, 0, 8); }},
        {"Gun shot Heavy 2.wav", false, [] { return heavyShot(3800, 110, 0.16, 9); }},
        {"Gun shot light 1a.wav", false, [] { return lightShot(900, 220, 0.15, 10); }},
        {"Gun shot light 1b.wav", false, [] { return lightShot(1200, 350, 0.12, 11); }},
        {"Hit 2.wav", false, hit},
        {"Machine Gun 1a.wav", false, [] { return machineGunSound(6, 0.07, 0, 13); }},
        {"Gattling 1.wav", false, [] { return machineGunSound(12, 0.045, 140, 14); }},
        {"WKL POWER UP 1a.wav", false,
         [] {
             return arpeggio({3, 7, 10, 15, 19}, 0.07, 0.07, Wave::Square, 0.5, 0.2);
         }},
        {"WKL POWER UP 3.wav", false, powerUp3},
        {"Rocket 1.wav", false, rocketSound},
        {"Splash 2.wav", false, splash},
        {"gun_piew_piew.wav", false, piewPiew},
        {"WeaponX 1a.wav", false, weaponX1},
        {"WeaponX 2.wav", false, weaponX2},
        {"Plasma Ball.wav", false, plasmaBallSound},
        {"Stunner Gun.wav", false, stunnerGun},
        {"Crowd.wav", true, crowd},
        {"COIN QUARTE C.wav", false, coinSound},
        {"sfx_coinRoll.wav", false, coinRoll},
        {"gun-trigger.wav", false, gunTrigger},
        {"Laser_SFX_2_1.wav", false, laserSound},
        {"StartRaceLight_sfx.wav", false, startLight},
        {"text_roll_sfx.wav", false, textRoll},
        {"thunder_sfx.wav", false, thunder},
        {"Accept menu 1.wav", false,
         [] {
             return menuBlip({10, 17}, 0.05, Wave::Square);
         }},
        {"cancel_2_sfx.wav", false,
         [] {
             // Falls by the same 7 semitones that the accept blip above rises, so the direction
             // tells the player which of the two it is.
             return menuBlip({10, 3}, 0.06, Wave::Square);
         }},
        {"Accept menu 2.wav", false,
         [] {
             return menuBlip({7, 12, 19}, 0.045, Wave::Square);
         }},
        {"Accept menu 3.wav", false, acceptChord},
        {"swipe_NES_sfx.wav", false, [] { return swipe(1500, 9000, 38); }},
        {"Swipe Menu 2.wav", false, [] { return swipe(8000, 1200, 39); }},
        {"VictorySmall1.wav", false,
         [] {
             return fanfare({{3, 0, 0.5}, {7, 0.5, 0.5}, {10, 1, 0.5}, {15, 1.5, 1.5}}, -21, 0.18, 3, false);
         }},
        {"Victory 1st place.wav", false,
         [] {
             return fanfare({{3, 0, 0.5},
                             {3, 0.5, 0.5},
                             {3, 1, 0.5},
                             {7, 1.5, 1},
                             {10, 2.5, 0.5},
                             {15, 3, 0.5},
                             {14, 3.5, 0.5},
                             {15, 4, 2}},
                            -21, 0.2, 6, true);
         }},
        {"Victory 2nd place.wav", false,
         [] {
             return fanfare({{1, 0, 0.5}, {5, 0.5, 0.5}, {8, 1, 1}, {10, 2, 0.5}, {8, 2.5, 0.5}, {13, 3, 2}},
                            -23, 0.2, 5, true);
         }},
        {"Victory 3rd place.wav", false,
         [] {
             return fanfare({{0, 0, 0.5}, {3, 0.5, 0.5}, {7, 1, 1}, {5, 2, 0.5}, {7, 2.5, 1.5}}, -24, 0.2, 4,
                            false);
         }},
        {"Victory Championship.wav", false,
         [] {
             return fanfare({{-2, 0, 0.33},
                             {-2, 0.33, 0.33},
                             {-2, 0.67, 0.33},
                             {3, 1, 1},
                             {7, 2, 0.5},
                             {10, 2.5, 0.5},
                             {15, 3, 1},
                             {12, 4, 0.5},
                             {15, 4.5, 0.5},
                             {19, 5, 1},
                             {22, 6, 2.5}},
                            -21, 0.22, 9, true);
         }},
        {"Spinning_news.wav", false, spinningNews},
        {"jump_system_sfx.wav", true, jump},
        {"repair_system_sfx.wav", true, repairLoop},
        {"boost_system_sfx.wav", true, boostLoop},
        {"stun_system_sfx.wav", true, stunLoop},
        {"shield_system_sfx.wav", true, shieldLoop},
    };
    return list;
}

// Renders and encodes one effect at a time in table order. The channel count of 1 must match the
// mono samples that the functions return.
void GameSounds::write(BundleWriter& bundle) {
    for (const Effect& effect : effects())
        bundle.writeBytes(effect.file, WavWriter::encode(effect.make(), 1, kRate));
}

} // namespace assetgen
