#pragma once

#include "race/course/QVParticlePreset.h"

// Flakes drifting down from the top of the window on the arctic track. It starts slow (and the race
// keeps it so, moving its container instead); the fast mode moves the emitter right and widens it.
class QVParticleSnow : public QVParticlePreset<QVParticleSnow> {
public:
    static constexpr unsigned kDefaultTotalParticles = 300;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
    // Emitter place, spread, rate, angle and speed of either mode.
    void switchToSlowMode();
    void switchToFastMode();
};
