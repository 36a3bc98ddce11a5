#include "race/course/QVParticleCoin.h"

#include "race/course/ParticlePresetValues.h"

QVParticleCoin* QVParticleCoin::node() {
    return ParticlePresetValues::make<QVParticleCoin>(kDefaultTotalParticles);
}

QVParticleCoin* QVParticleCoin::particleWithTotalParticles(unsigned count) {
    return ParticlePresetValues::make<QVParticleCoin>(count);
}

bool QVParticleCoin::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    const bool tablet = ParticlePresetValues::tablet();
    const CGSize window = ParticlePresetValues::window();
    const float device = tablet ? 2.0f : 1.0f;
    ParticlePresetValues values;
    values.duration = 0.04f;
    values.gravity = {0, -500 * device};
    values.speed = 180 * device;
    values.speedVar = 30 * device;
    values.angle = 90;
    values.angleVar = 360;
    values.position = {window.width / 2, window.height / 2};
    values.posVar = ParticlePresetValues::burstSpread();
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
    return true;
}

void QVParticleCoin::stopBurst(float) {
    stopSystem();
}
