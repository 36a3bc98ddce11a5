#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLParticleSystem.h"

class VLParticleSystemQuad;

// The settings of a ready-made particle effect (VLParticleFire and its siblings). Each preset is one row of
// the table in VLParticlePreset.cpp; every preset emits in gravity mode and draws "fire.png" with its end
// size equal to its start size.
struct VLParticlePreset {
    enum Kind { Explosion, Fire, Fireworks, Flower, Galaxy, Meteor, Rain, Smoke, Snow, Spiral, Sun };

    // Particles a second: the whole pool over one life, the whole pool over the duration (one burst), or
    // a fixed rate.
    enum class Emission { PoolPerLife, PoolPerDuration, Fixed };

    // A place on the screen: a share of the window's size plus points.
    struct WindowPoint {
        CGPoint share;
        CGPoint points;

        CGPoint in(CGSize window) const {
            return {share.x * window.width + points.x, share.y * window.height + points.y};
        }
    };

    float duration = VLParticleSystem::kVLParticleDurationInfinity;
    CGPoint gravity{};
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float angle = 0, angleVar = 0;
    WindowPoint position{}, posVar{};
    float life = 0, lifeVar = 0;
    float startSize = 0, startSizeVar = 0;
    Emission emission = Emission::PoolPerLife;
    float fixedRate = 0;
    vlColor4F startColor{}, startColorVar{}, endColor{}, endColorVar{};
    bool blendAdditive = false;
    // The blend set before the texture, so that a premultiplied texture leaves the colours unpremultiplied.
    bool blendBeforeTexture = false;

    static const VLParticlePreset& of(Kind kind);

    // Sets every setting on a system whose pool is already made, placed by the director's window size.
    void applyTo(VLParticleSystemQuad& system) const;
};
