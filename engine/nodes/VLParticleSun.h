#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// A glowing ball in the middle of the screen. It sets its blend before its texture, so a
// premultiplied texture leaves its colours unpremultiplied.
// Default pool 350.
class VLParticleSun : public VLParticleSystemQuad {
public:
    static constexpr unsigned kDefaultTotalParticles = 350;

    // A system of the default pool size, autoreleased; null when it cannot be made.
    static VLParticleSun* node();

    bool init() override;
    bool initWithTotalParticles(unsigned count) override;
};
