#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A blue ball trailing towards the top left.
// Default pool 150.
class VLParticleMeteor : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 150;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleMeteor* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
