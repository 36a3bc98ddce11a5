#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Drops falling from the top of the screen at a fixed rate.
// Default pool 1000.
class VLParticleRain : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 1000;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleRain* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
