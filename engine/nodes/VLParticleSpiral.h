#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A long spiral arm winding around the centre.
// Default pool 500.
class VLParticleSpiral : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 500;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleSpiral* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
