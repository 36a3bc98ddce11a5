#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// One burst: every particle is emitted in the first tenth of a second.
// Default pool 700.
class VLParticleExplosion : public VLParticlePresetSystem<VLParticleExplosion, VLParticlePreset::Explosion> {
public:
    static constexpr unsigned kDefaultTotalParticles = 700;
};
