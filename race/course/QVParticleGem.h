#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A burst of large white squares spreading from the centre and fading a little: a gem's sparkle.
// Nothing in the race makes one.
class QVParticleGem : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 50;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleGem* node();
    [[nodiscard]] static QVParticleGem* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
};
