#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// The blue spray a boat throws up behind it, for ever, thrown upwards while gravity pulls it back.
class QVParticleSplash : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 10;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleSplash* node();
    [[nodiscard]] static QVParticleSplash* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
};
