#pragma once

#include "race/course/QVParticlePreset.h"

// The yellow burst where a boat eats a coin or a pick-up: the course keeps four, stopped, in one
// batch, and restarts the next at each pick-up.
class QVParticleCoin : public QVParticlePreset<QVParticleCoin> {
public:
    static constexpr unsigned kDefaultTotalParticles = 10;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
    // The stop the course schedules after a restarted burst's duration.
    void stopBurst(float dt);
};
