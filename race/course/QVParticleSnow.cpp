/*
 * Sets up an endless snowfall in two steps: the values common to both modes go to the emitter
 * first, then a mode writes its own on top. Either mode can be called again later, as both set the
 * same seven properties.
 */
#include "race/course/QVParticleSnow.h"

#include "race/course/ParticlePresetValues.h"

#include <GLES2/gl2.h>

void QVParticleSnow::setUpPreset(unsigned) {
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = kVLParticleDurationInfinity;
    values.gravity = {0, device};
    values.radialAccel = 0.5f;
    values.radialAccelVar = 0.5f;
    values.tangentialAccel = 0.5f;
    values.tangentialAccelVar = 0.5f;
    values.positionType = kVLPositionTypeRelative;
    values.life = 20;
    values.lifeVar = 15;
    values.startSize = 2.9f * device;
    values.startSizeVar = device;
    values.endSize = kVLParticleStartSizeEqualToEndSize;
    values.startColor = {1, 1, 1, 1};
    values.endColor = {1, 1, 1, 1};
    values.zeroSpin = true;
    // The slow mode sets the rate; this one only keeps applyTo from dividing by the life.
    values.emissionRate = 0;
    values.applyTo(*this);
    // This follows applyTo, which would otherwise put the zero rate back.
    switchToSlowMode();
    ParticlePresetValues::loadHudSheet();
    ParticlePresetValues::useBorderSquare(*this);
    setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    setBlendAdditive(false);
}

void QVParticleSnow::switchToSlowMode() {
    const float device = ParticlePresetValues::deviceScale();
    const CGSize window = ParticlePresetValues::window();
    setPosition({window.width / 2 - 40 * device, window.height});
    setPosVar({window.width / 2, 0});
    setEmissionRate(6.67f);
    setAngle(250);
    setAngleVar(15);
    setSpeed(50 * device);
    setSpeedVar(12 * device);
}

void QVParticleSnow::switchToFastMode() {
    const float device = ParticlePresetValues::deviceScale();
    const CGSize window = ParticlePresetValues::window();
    setPosition({window.width / 2 + 200 * device, window.height});
    setPosVar({0.8f * window.width, 0});
    // At the mean life of 20 seconds this keeps 15 * 20 = 300 flakes alive, the whole default
    // pool.
    setEmissionRate(15);
    // 200 is nearly level and leftward: each second a flake goes about 85 * device across and 31
    // down.
    setAngle(200);
    setAngleVar(2);
    setSpeed(90 * device);
    setSpeedVar(12 * device);
}
