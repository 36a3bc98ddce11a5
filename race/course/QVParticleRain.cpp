/*
 * Configures an endless emitter whose spawn line spans the window's top edge, then loads the sheet
 * before taking the drop's square from it.
 */
#include "race/course/QVParticleRain.h"

#include "race/course/ParticlePresetValues.h"

#include <GLES2/gl2.h>

void QVParticleRain::setUpPreset(unsigned) {
    const CGSize window = ParticlePresetValues::window();
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = kVLParticleDurationInfinity;
    values.gravity = {10, -10};
    values.speed = 200 * device;
    values.speedVar = 30 * device;
    values.radialAccelVar = 1;
    values.tangentialAccelVar = 1;
    // Straight down is -90, so the drops lean left by 15 to 25 degrees.
    values.angle = -110;
    values.angleVar = 5;
    values.position = {window.width / 2, window.height};
    values.posVar = {window.width / 2, 0};
    values.life = 2.5f;
    values.startSize = 2 * device;
    values.startSizeVar = 0.75f * device;
    values.endSize = kVLParticleStartSizeEqualToEndSize;
    // At a life of 2.5 seconds about 20 * 2.5 = 50 drops are alive at once, half the default pool.
    values.emissionRate = 20;
    values.startColor = {0, 0, 0.5f, 1};
    values.endColor = {0, 0, 0.5f, 1};
    values.applyTo(*this);
    ParticlePresetValues::loadHudSheet();
    ParticlePresetValues::useBorderSquare(*this);
    setBlendFunc({GL_ONE, GL_ZERO});
    setBlendAdditive(false);
}
