#include "engine/core/time/VLDisplayLink.h"

#include <cmath>

int VLDisplayLink::frameIntervalForAnimationInterval(double animationInterval) {
    // A hair of slack so that an interval such as 1/30 s, not exact in binary, still gives 2.
    const double refreshes = std::floor(animationInterval * kRefreshRate + 1e-9);
    if (!(refreshes >= 1))
        return 1;
    return refreshes > 1e6 ? 1000000 : static_cast<int>(refreshes);
}
