#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"

#include <string>

class VLParticleSystemQuad;

// The fixed emitter values one of the course's particle presets sets in its initialiser (gravity mode
// throughout), and the texture choices they share. Values that depend on the device are filled in by the
// preset from `deviceScale()` and the window.
struct ParticlePresetValues {
    static constexpr float kKeepPositionType = -1;
    // The emission rate of the bursts: the pool spread over one life.
    static constexpr float kPoolPerLife = -1;

    float duration = 0;
    CGPoint gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float positionType = kKeepPositionType;
    float angle = 0, angleVar = 0;
    // The node's place; the particles leave from around it.
    CGPoint position, posVar;
    float life = 0, lifeVar = 0;
    float startSize = 0, startSizeVar = 0;
    float endSize = 0;
    float emissionRate = kPoolPerLife;
    vlColor4F startColor{}, startColorVar{}, endColor{}, endColorVar{};
    bool zeroSpin = false;

    // Every value above, in the order the presets set them; the emission rate after the life.
    void applyTo(VLParticleSystemQuad& system) const;

    // 2 on a tablet, 1 elsewhere: the factor of the values given in phone points.
    static float deviceScale();
    static CGSize window();
    // The spread of the coin bursts and splashes, which depends on the screen.
    static CGPoint burstSpread();

    // The frame's texture and rectangle from the sprite-frame cache; false when the cache has no such frame.
    static bool useFrame(VLParticleSystemQuad& system, const std::string& frameName);
    // "zozazBorder.png": the frame when the cache has it, else the whole image of that name.
    static void useBorderSquare(VLParticleSystemQuad& system);
    // The HUD sheet into the sprite-frame cache (it holds the particles' squares).
    static void loadHudSheet();
};
