/*
 * Fills in a burst of 0.04 seconds from the middle of the window, copies it to the emitter, and
 * then gives the emitter its picture from the HUD sheet.
 */
#include "race/course/QVParticleGem.h"

#include "race/course/ParticlePresetValues.h"

void QVParticleGem::setUpPreset(unsigned) {
    const CGSize window = ParticlePresetValues::window();
    const float device = ParticlePresetValues::deviceScale();
    ParticlePresetValues values;
    values.duration = 0.04f;
    values.speed = 110 * device;
    values.speedVar = 60 * device;
    values.angle = 90;
    // 90 give or take 360 spans more than a full turn, so squares leave in every direction.
    values.angleVar = 360;
    values.position = {window.width / 2, window.height / 2};
    values.life = 0.7f;
    values.lifeVar = 0.2f;
    values.startSize = 40 * device;
    values.startSizeVar = 20 * device;
    values.startColor = {1, 1, 1, 1};
    values.endColor = {1, 1, 1, 0.7f};
    values.applyTo(*this);
    // The square is on the HUD sheet, which the HUD may not have loaded yet.
    ParticlePresetValues::loadHudSheet();
    ParticlePresetValues::useFrame(*this, "zozaz.png");
    setBlendAdditive(false);
}
