#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// Flakes drifting down from above the screen at a fixed rate.
// Default pool 700.
class VLParticleSnow : public VLParticlePresetSystem<VLParticleSnow, VLParticlePreset::Snow> {
public:
    static constexpr unsigned kDefaultTotalParticles = 700;
};
