#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Flakes drifting down from above the screen at a fixed rate.
// Default pool 700.
class VLParticleSnow : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 700;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleSnow* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
