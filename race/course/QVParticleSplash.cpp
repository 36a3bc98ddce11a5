/*
 * Configures an endless spray from the middle of the window, its rate tied to the pool size, and
 * then takes its square from the HUD sheet.
 */
#include "race/course/QVParticleSplash.h"

#include "race/course/ParticlePresetValues.h"

void QVParticleSplash::setUpPreset(unsigned count) {
    const CGSize window = ParticlePresetValues::window();
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = kVLParticleDurationInfinity;
    values.gravity = {0, -200 * device};
    // A negative speed along 270, which is down, throws the drops up. Gravity would stop an
    // average one after 100 / 200 = 0.5 seconds, longer than its mean life of 0.4.
    values.speed = -100 * device;
    values.speedVar = 30 * device;
    values.positionType = kVLPositionTypeRelative;
    values.angle = 270;
    values.angleVar = 15;
    values.position = {window.width / 2, window.height / 2};
    values.posVar = ParticlePresetValues::burstSpread();
    values.life = 0.4f;
    values.lifeVar = 0.2f;
    values.startSize = 5.5f * device;
    values.startSizeVar = 4.5f * device;
    values.endSize = kVLParticleStartSizeEqualToEndSize;
    // The default pool of 10 gives 5 drops a second.
    values.emissionRate = static_cast<float>(count) * 0.5f;
    values.startColor = {0.4f, 0.6f, 1, 1};
    values.startColorVar = {0, 0.4f, 0.2f, 0};
    values.endColor = {values.startColor.r, values.startColor.g, values.startColor.b, 0.3f};
    values.applyTo(*this);
    ParticlePresetValues::loadHudSheet();
    ParticlePresetValues::useBorderSquare(*this);
    setBlendAdditive(false);
}
