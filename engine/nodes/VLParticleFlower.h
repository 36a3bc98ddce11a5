#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// Petals of many colours curling back towards the centre.
// Default pool 250.
class VLParticleFlower : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 250;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleFlower* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
