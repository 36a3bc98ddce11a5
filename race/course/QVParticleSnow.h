#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Flakes drifting down from the top of the window on the arctic track. It starts slow (and the race
// keeps it so, moving its container instead); the fast mode moves the emitter right and widens it.
class QVParticleSnow : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 300;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleSnow* node();
    [[nodiscard]] static QVParticleSnow* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
    // Emitter place, spread, rate, angle and speed of either mode.
    void switchToSlowMode();
    void switchToFastMode();
};
