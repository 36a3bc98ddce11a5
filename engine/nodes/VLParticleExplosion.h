#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// One burst: every particle is emitted in the first tenth of a second.
// Default pool 700.
class VLParticleExplosion : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 700;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleExplosion* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
