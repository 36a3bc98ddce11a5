#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A column of grey smoke from the bottom of the screen.
// Default pool 200.
class VLParticleSmoke : public VLParticlePresetSystem<VLParticleSmoke, VLParticlePreset::Smoke> {
public:
    static constexpr unsigned kDefaultTotalParticles = 200;
};
