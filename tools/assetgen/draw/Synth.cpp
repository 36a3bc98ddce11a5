/*
 * Builds sounds by adding voices sample by sample into a track of doubles, which render() finally
 * scales to 16-bit PCM. The order in which voices are added hardly matters, because they are
 * summed and the level is settled only at the end. Each voice runs through oscillator or noise,
 * then low-pass filter, then envelope.
 */
#include "tools/assetgen/draw/Synth.h"

#include "tools/assetgen/draw/Prng.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

// Takes the phase in cycles, not radians, and uses only its fraction: 2.25 reads the wave at 0.25.
// The saw falls from 1 to -1; the triangle starts at 1 and reaches -1 at 0.5. Noise needs state
// between samples, so add() makes it.
double shape(Synth::Wave wave, double cycle, double duty) {
    const double x = cycle - std::floor(cycle);
    switch (wave) {
    case Synth::Wave::Sine:
        return std::sin(2 * std::numbers::pi * x);
    case Synth::Wave::Square:
        return x < duty ? 1.0 : -1.0;
    case Synth::Wave::Saw:
        return 1.0 - 2.0 * x;
    case Synth::Wave::Triangle:
        return 4.0 * std::abs(x - 0.5) - 1.0;
    case Synth::Wave::Noise:
        break;
    }
    return 0;
}

} // namespace

// A track has at least one sample, even for a length of zero.
Synth::Synth(int rate, double seconds)
    : rate_(rate), track_(static_cast<std::size_t>(std::max(1.0, std::round(seconds * rate))), 0.0) {}

double Synth::noteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

void Synth::add(const Voice& v) {
    const auto first = static_cast<long>(std::round(v.start * rate_));
    const auto count = static_cast<long>(std::round(v.length * rate_));
    const double to = v.to > 0 ? v.to : v.from;
    Prng prng(v.seed);
    double cycle = 0;
    double held = 0;
    double filtered = 0;
    // With no cutoff alpha is 1, which makes the filter step below return its input unchanged.
    const double alpha = v.lowPass > 0 ? 1.0 - std::exp(-2 * std::numbers::pi * v.lowPass / rate_) : 1.0;
    // The sweep as a per-sample ratio: no power function in the sample loop.
    const double sweepStep = count > 0 ? std::pow(to / v.from, 1.0 / static_cast<double>(count)) : 1.0;
    double sweptHz = v.from;
    // The sweep advances in the loop header so that samples skipped by continue still move the
    // pitch on.
    for (long i = 0; i < count; ++i, sweptHz *= sweepStep) {
        const long at = first + i;
        if (at < 0 || at >= static_cast<long>(track_.size()))
            continue;
        const double t = static_cast<double>(i) / rate_;
        const double progress = static_cast<double>(i) / static_cast<double>(count);
        double hz = sweptHz;
        if (v.vibratoHz > 0)
            hz *= 1.0 + v.vibratoDepth * std::sin(2 * std::numbers::pi * v.vibratoHz * t);
        // Phase is accumulated rather than computed from t, so sweeps and vibrato bend the pitch
        // without a jump in the wave.
        const double before = cycle;
        cycle += hz / rate_;
        double value;
        if (v.wave == Wave::Noise) {
            // Console noise: a new random level each time the pitch clock ticks.
            if (i == 0 || std::floor(cycle) != std::floor(before))
                held = prng.unit() * 2.0 - 1.0;
            value = held;
        } else {
            value = shape(v.wave, cycle, v.duty);
        }
        filtered += alpha * (value - filtered);
        const Envelope& e = v.envelope;
        double level = e.attack > 0 ? std::min(1.0, t / e.attack) : 1.0;
        // The default linear decay avoids the power function; a curve of 0 matches neither branch
        // and holds the level.
        if (e.curve == 1.0)
            level *= 1.0 - progress;
        else if (e.curve > 0)
            level *= std::pow(1.0 - progress, e.curve);
        const double left = v.length - t;
        if (e.release > 0)
            level *= std::min(1.0, left / e.release);
        track_[static_cast<std::size_t>(at)] += v.amplitude * level * filtered;
    }
}

std::vector<std::int16_t> Synth::render(double peak) const {
    double loudest = 0;
    for (double s : track_)
        loudest = std::max(loudest, std::abs(s));
    // A silent track gets scale 0 instead of a division by zero. With a loudest sample of 2.0 and
    // a peak of 0.85 the scale is 0.425.
    const double scale = loudest > 0 ? peak / loudest : 0.0;
    std::vector<std::int16_t> out(track_.size());
    for (std::size_t i = 0; i < track_.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(track_[i] * scale, -1.0, 1.0) * 32767.0));
    return out;
}

void Synth::lowPassLoop(std::vector<double>& samples, double cutoffHz, int rate) {
    const double alpha = 1.0 - std::exp(-2 * std::numbers::pi * cutoffHz / rate);
    double state = 0;
    // The first pass settles the filter on the track's end, the second writes: the seam is continuous.
    for (int pass = 0; pass < 2; ++pass)
        for (double& s : samples) {
            // The first pass leaves the samples untouched, so the second still filters the
            // original values.
            state += alpha * (s - state);
            if (pass == 1)
                s = state;
        }
}

} // namespace assetgen
