/*
 * Sets up a short burst of yellow squares that starts at the middle of the window and falls under
 * gravity, with distances, speeds and sizes doubled on a tablet.
 */
#include "race/course/QVParticleCoin.h"

#include "race/course/ParticlePresetValues.h"

void QVParticleCoin::setUpPreset(unsigned) {
    const CGSize window = ParticlePresetValues::window();
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = 0.04f;
    values.gravity = {0, -500 * device};
    values.speed = 180 * device;
    values.speedVar = 30 * device;
    values.angle = 90;
    values.angleVar = 360;
    values.position = {window.width / 2, window.height / 2};
    values.posVar = ParticlePresetValues::burstSpread();
    // The emission rate is left at pool per life, so the 0.04 s duration releases about 0.04 /
    // 0.4, a tenth of the pool.
    values.life = 0.4f;
    values.lifeVar = 0.2f;
    values.startSize = 8 * device;
    values.startSizeVar = 6 * device;
    values.endSize = kVLParticleStartSizeEqualToEndSize;
    values.startColor = {0.925f, 0.886f, 0, 1};
    values.startColorVar = {0, 0, 0, 1};
    values.endColor = {0.86f, 0.86f, 0, 0};
    values.applyTo(*this);
    ParticlePresetValues::useBorderSquare(*this);
    setBlendAdditive(false);
}

// The float argument is ignored; the call stops the system whatever its value.
void QVParticleCoin::stopBurst(float) {
    stopSystem();
}
