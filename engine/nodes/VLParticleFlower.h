#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// Petals of many colours curling back towards the centre.
// Default pool 250.
class VLParticleFlower : public VLParticlePresetSystem<VLParticleFlower, VLParticlePreset::Flower> {
public:
    static constexpr unsigned kDefaultTotalParticles = 250;
};
