#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A broad fire rising from near the bottom of the screen.
// Default pool 250.
class VLParticleFire : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 250;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleFire* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
