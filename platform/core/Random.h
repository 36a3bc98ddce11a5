#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace platform {

// The game's source of chance, behind the rand/random-style calls of the original code: values in
// 0 ... kMax (2^31 - 1, as RAND_MAX there), so formulas like `rand() % k` or `random() / 2^31` keep their
// ranges. Seeding makes every sequence repeatable, which tests rely on; the sequence is the same on every
// machine and library. Thread-safe (worker queues draw from it too).
class Random {
public:
    static constexpr std::uint32_t kMax = 0x7fffffff;

    explicit Random(std::uint32_t seed = 1) : _engine(seed) {}

    static Random& shared();

    void seed(std::uint32_t value);
    std::uint32_t next();           // 0 ... kMax
    int between(int low, int high); // low ... high, both included; low when high < low
    double unit();                  // [0, 1)
    float floatBetween(float low, float high);

    // The C-style calls, on the shared source.
    static int rand() { return static_cast<int>(shared().next()); }
    static long random() { return static_cast<long>(shared().next()); }
    static void srand(unsigned seed) { shared().seed(seed); }

private:
    std::mutex _mutex;
    std::mt19937 _engine;
};

} // namespace platform
