#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A blue swirl: particles pulled inwards and pushed sideways.
// Default pool 200.
class VLParticleGalaxy : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 200;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleGalaxy* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
