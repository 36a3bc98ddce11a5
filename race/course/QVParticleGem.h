#pragma once

#include "race/course/QVParticlePreset.h"

// A burst of large white squares spreading from the centre and fading a little: a gem's sparkle.
// Nothing in the race makes one.
class QVParticleGem : public QVParticlePreset<QVParticleGem> {
public:
    static constexpr unsigned kDefaultTotalParticles = 50;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
};
