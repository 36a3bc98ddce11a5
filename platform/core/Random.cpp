/*
 * Draws 31-bit numbers from a seeded Mersenne Twister; the ranged calls build on `next`, which
 * takes the lock.
 */
#include "platform/core/Random.h"

namespace platform {

Random& Random::shared() {
    static Random source;
    return source;
}

void Random::seed(std::uint32_t value) {
    std::lock_guard lock(_mutex);
    _engine.seed(value);
}

std::uint32_t Random::next() {
    std::lock_guard lock(_mutex);
    // Dropping one of the engine's 32 bits keeps the result within kMax.
    return static_cast<std::uint32_t>(_engine() >> 1);
}

int Random::between(int low, int high) {
    if (high <= low)
        return low;
    // Widened first, since high - low can overflow int. For 1 and 6 the span is 6, giving 1 +
    // 0...5.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(next() % span));
}

double Random::unit() {
    return next() / (static_cast<double>(kMax) + 1.0);
}

float Random::floatBetween(float low, float high) {
    return low + static_cast<float>(unit()) * (high - low);
}

} // namespace platform
