#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A broad fire rising from near the bottom of the screen.
// Default pool 250.
class VLParticleFire : public VLParticlePresetSystem<VLParticleFire, VLParticlePreset::Fire> {
public:
    static constexpr unsigned kDefaultTotalParticles = 250;
};
