#pragma once

#include "engine/nodes/VLParticleSystemQuad.h"

// What every particle preset of the course shares: a quad particle system whose initialiser sets the
// preset's fixed emitter values (`Self::setUpPreset`, given the pool size), and the factories. `Self` names
// the preset and its default pool, `Self::kDefaultTotalParticles`.
template <class Self>
class QVParticlePreset : public VLParticleSystemQuad {
public:
    // Autoreleased; null when the pool cannot be made.
    [[nodiscard]] static Self* node() { return particleWithTotalParticles(Self::kDefaultTotalParticles); }
    [[nodiscard]] static Self* particleWithTotalParticles(unsigned count) {
        auto* system = newAutoreleased<Self>();
        return system->initWithTotalParticles(count) ? system : nullptr;
    }

    [[nodiscard]] bool init() override { return initWithTotalParticles(Self::kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override {
        if (!VLParticleSystemQuad::initWithTotalParticles(count))
            return false;
        static_cast<Self*>(this)->setUpPreset(count);
        return true;
    }
};
