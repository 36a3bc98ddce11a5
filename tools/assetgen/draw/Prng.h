#pragma once

#include <cstdint>

namespace assetgen {

// PCG32: a small generator whose sequence is fixed by its seed on every platform and standard library, which
// std::uniform_*_distribution does not promise. Every bit of scatter in the art (stars, ripples, windows)
// comes from one of these, so the bundle is the same bytes on every run.
class Prng {
public:
    explicit Prng(std::uint64_t seed, std::uint64_t stream = 0xda3e39cb94b95bdbULL);

    std::uint32_t next();
    // Uniform in [lo, hi], both inclusive; lo when hi < lo.
    int range(int lo, int hi);
    // Uniform in [0, 1).
    double unit();
    bool chance(double probability) { return unit() < probability; }

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

} // namespace assetgen
