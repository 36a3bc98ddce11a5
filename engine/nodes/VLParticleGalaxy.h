#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A blue swirl: particles pulled inwards and pushed sideways.
// Default pool 200.
class VLParticleGalaxy : public VLParticlePresetSystem<VLParticleGalaxy, VLParticlePreset::Galaxy> {
public:
    static constexpr unsigned kDefaultTotalParticles = 200;
};
