#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A burst of small white squares, added on top of what lies below and falling: a star's sparkle.
// Nothing in the race makes one.
class QVParticleStar : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 50;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleStar* node();
    [[nodiscard]] static QVParticleStar* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
    // The square "zozaz.png" with its rectangle, whatever the index.
    void applyParticleTexture(int index);
};
