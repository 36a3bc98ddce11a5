#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Dark blue rain slanting down from the top of the window on the storm track.
class QVParticleRain : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 100;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleRain* node();
    [[nodiscard]] static QVParticleRain* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
};
