#pragma once

#include "race/course/QVParticlePreset.h"

// The blue spray a boat throws up behind it, for ever, thrown upwards while gravity pulls it back.
class QVParticleSplash : public QVParticlePreset<QVParticleSplash> {
public:
    static constexpr unsigned kDefaultTotalParticles = 10;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
};
