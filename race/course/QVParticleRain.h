#pragma once

#include "race/course/QVParticlePreset.h"

// Dark blue rain slanting down from the top of the window on the storm track.
class QVParticleRain : public QVParticlePreset<QVParticleRain> {
public:
    static constexpr unsigned kDefaultTotalParticles = 100;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
};
