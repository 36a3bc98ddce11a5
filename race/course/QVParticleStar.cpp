#include "race/course/QVParticleStar.h"

#include "race/course/ParticlePresetValues.h"

void QVParticleStar::setUpPreset(unsigned) {
    const CGSize window = ParticlePresetValues::window();
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = 0.04f;
    values.gravity = {0, -1000};
    values.speed = 110 * device;
    values.speedVar = 50 * device;
    values.angle = 90;
    values.angleVar = 360;
    values.position = {window.width / 2, window.height / 2};
    values.life = 0.4f;
    values.lifeVar = 0.15f;
    values.startSize = 20 * device;
    values.startSizeVar = 10 * device;
    values.startColor = {1, 1, 1, 1};
    values.endColor = {1, 1, 1, 0.8f};
    values.applyTo(*this);
    // The square is on the HUD sheet, which the HUD may not have loaded yet; the square alone, not the
    // whole sheet it sits on.
    ParticlePresetValues::loadHudSheet();
    applyParticleTexture(0);
    setBlendAdditive(true);
}

void QVParticleStar::applyParticleTexture(int) {
    ParticlePresetValues::useFrame(*this, "zozaz.png");
}
