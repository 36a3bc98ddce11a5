#pragma once

#include <algorithm>
#include <cstdint>

// A colour or opacity value computed from progress, truncated toward zero. Eases that overshoot (back,
// elastic) hand out progress below 0 and above 1; such values end at the nearest byte instead of being
// converted out of range.
inline std::uint8_t vlTruncatedByte(float value) {
    if (!(value > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0f));
}
