#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Sparks thrown up from the middle of the screen that fall back under gravity.
// Default pool 1500.
class VLParticleFireworks : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 1500;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleFireworks* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
