/*
 * Steps a 64-bit linear congruential state and scrambles the old state into 32 bits, which range
 * and unit scale to their intervals.
 */
#include "tools/assetgen/draw/Prng.h"

namespace assetgen {

// The low bit keeps the increment odd, which the full period of 2^64 needs.
Prng::Prng(std::uint64_t seed, std::uint64_t stream) : increment_((stream << 1u) | 1u) {
    next();
    state_ += seed;
    next();
}

std::uint32_t Prng::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a rotation of 0 into a left shift by 0, not an undefined 32.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Prng::range(int lo, int hi) {
    // Returns without drawing, so the sequence does not advance.
    if (hi <= lo)
        return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Lemire's multiply-shift: no modulo bias worth speaking of for the small spans art uses.
    return static_cast<int>(lo + static_cast<std::int64_t>((next() * span) >> 32u));
}

double Prng::unit() {
    return static_cast<double>(next() >> 8u) * (1.0 / 16777216.0);
}

} // namespace assetgen
