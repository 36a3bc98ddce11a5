#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// The career's 32-bit counts (currencies, race counters) grow from stored values that a player can edit, so
// their arithmetic stops at the ends of the range instead of overflowing, which C++ leaves undefined and
// which would turn a balance near the limit negative.
class SaturatedInt {
public:
    SaturatedInt() = delete;

    static constexpr std::int32_t clamp(std::int64_t value) {
        return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    }
    static constexpr std::int32_t add(std::int32_t a, std::int32_t b) { return clamp(std::int64_t(a) + b); }
    static constexpr std::int32_t subtract(std::int32_t a, std::int32_t b) {
        return clamp(std::int64_t(a) - b);
    }
};
