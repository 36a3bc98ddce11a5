#pragma once

#include "race/course/QVParticlePreset.h"

// A burst of small white squares, added on top of what lies below and falling: a star's sparkle.
// Nothing in the race makes one.
class QVParticleStar : public QVParticlePreset<QVParticleStar> {
public:
    static constexpr unsigned kDefaultTotalParticles = 50;

    // The preset's values, set by its initialiser for a pool of `count`.
    void setUpPreset(unsigned count);
    // The square "zozaz.png" with its rectangle, whatever the index.
    void applyParticleTexture(int index);
};
