#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A blue ball trailing towards the top left.
// Default pool 150.
class VLParticleMeteor : public VLParticlePresetSystem<VLParticleMeteor, VLParticlePreset::Meteor> {
public:
    static constexpr unsigned kDefaultTotalParticles = 150;
};
