#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A long spiral arm winding around the centre.
// Default pool 500.
class VLParticleSpiral : public VLParticlePresetSystem<VLParticleSpiral, VLParticlePreset::Spiral> {
public:
    static constexpr unsigned kDefaultTotalParticles = 500;
};
