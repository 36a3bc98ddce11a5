#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// Sparks thrown up from the middle of the screen that fall back under gravity.
// Default pool 1500.
class VLParticleFireworks : public VLParticlePresetSystem<VLParticleFireworks, VLParticlePreset::Fireworks> {
public:
    static constexpr unsigned kDefaultTotalParticles = 1500;
};
