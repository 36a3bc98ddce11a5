#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// Drops falling from the top of the screen at a fixed rate.
// Default pool 1000.
class VLParticleRain : public VLParticlePresetSystem<VLParticleRain, VLParticlePreset::Rain> {
public:
    static constexpr unsigned kDefaultTotalParticles = 1000;
};
