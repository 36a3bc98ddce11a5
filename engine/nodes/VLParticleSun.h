#pragma once

#include "engine/nodes/VLParticlePresetSystem.h"

// A glowing ball in the middle of the screen. It sets its blend before its texture, so a
// premultiplied texture leaves its colours unpremultiplied.
// Default pool 350.
class VLParticleSun : public VLParticlePresetSystem<VLParticleSun, VLParticlePreset::Sun> {
public:
    static constexpr unsigned kDefaultTotalParticles = 350;
};
