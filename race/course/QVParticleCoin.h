#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// The yellow burst where a boat eats a coin or a pick-up: the course keeps four, stopped, in one
// batch, and restarts the next at each pick-up.
class QVParticleCoin : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 10;

    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static QVParticleCoin* node();
    [[nodiscard]] static QVParticleCoin* particleWithTotalParticles(unsigned count);

    [[nodiscard]] bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override;
    // The stop the course schedules after a restarted burst's duration.
    void stopBurst(float dt);
};
