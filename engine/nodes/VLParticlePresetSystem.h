#pragma once

#include "engine/nodes/VLParticlePreset.h"
#include "engine/nodes/VLParticleSystemQuad.h"

// A quad particle system made from one preset: Self names the class (for node()) and gives its default
// pool size, kDefaultTotalParticles.
template <class Self, VLParticlePreset::Kind kind>
class VLParticlePresetSystem : public VLParticleSystemQuad {
public:
    // A system of the default pool size, autoreleased; null when it cannot be made.
    [[nodiscard]] static Self* node() {
        auto* system = newAutoreleased<Self>();
        return system->init() ? system : nullptr;
    }

    [[nodiscard]] bool init() override { return initWithTotalParticles(Self::kDefaultTotalParticles); }
    [[nodiscard]] bool initWithTotalParticles(unsigned count) override {
        if (!VLParticleSystemQuad::initWithTotalParticles(count))
            return false;
        VLParticlePreset::of(kind).applyTo(*this);
        return true;
    }
};
