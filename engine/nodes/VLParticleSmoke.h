#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A column of grey smoke from the bottom of the screen.
// Default pool 200.
class VLParticleSmoke : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 200;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleSmoke* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
