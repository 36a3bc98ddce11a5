/*
 * Scales the start-to-end range by the chosen curve and adds it to the start.
 */
#include "audio/VAFloatInterpolator.h"

#include <cmath>

float VAFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f)
        return _end;
    const float range = _end - _start;
    switch (_type) {
    case Linear:
        return _start + range * t;
    case SCurve: {
        // At t = 0.25 this is 0.0625 * 2.5 = 0.15625.
        const double f = static_cast<double>(t) * t * (3.0 - 2.0 * t);
        return _start + range * static_cast<float>(f);
    }
    case Exponential:
        // Rising fades start slow and falling ones fast, which is how loudness is heard.
        if (_end > _start) {
            // At t = 0 the formula below gives 2^-10 - 0.001, just under zero, which would
            // undershoot the start.
            if (t == 0.0f)
                return _start;
            return _start + range * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        return _start + range * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}
