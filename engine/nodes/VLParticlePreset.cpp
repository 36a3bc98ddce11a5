/*
 * Holds the settings of the ready-made particle effects as a constant table and copies one row
 * onto a quad system. of() picks the row by its kind, and applyTo() turns it into setter calls,
 * working out the position from the window size and the emission rate from the system's pool. The
 * table itself never changes, so one row can serve many systems.
 */
#include "engine/nodes/VLParticlePreset.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLParticleSystemQuad.h"

#include <iterator>

namespace {

using Emission = VLParticlePreset::Emission;
using WindowPoint = VLParticlePreset::WindowPoint;

// Half the window each way with no offset in points: (240, 160) in a 480 by 320 window.
constexpr WindowPoint kCentre{{0.5f, 0.5f}, {0, 0}};

// One row a preset, in the order of VLParticlePreset::Kind. What a row leaves out is zero, except that the
// duration is infinite and the emission spreads the pool over one life.
// clang-format off
const VLParticlePreset kPresets[] = {
    // Explosion
    {.duration = 0.1f, .speed = 70, .speedVar = 40, .angle = 90, .angleVar = 360, .position = kCentre,
     .life = 5, .lifeVar = 2, .startSize = 15, .startSizeVar = 10, .emission = Emission::PoolPerDuration,
     .startColor = {0.7f, 0.1f, 0.2f, 1}, .startColorVar = {0.5f, 0.5f, 0.5f, 0},
     .endColor = {0.5f, 0.5f, 0.5f, 0}, .endColorVar = {0.5f, 0.5f, 0.5f, 0}},
    // Fire
    {.speed = 60, .speedVar = 20, .angle = 90, .angleVar = 10,
     .position = {{0.5f, 0}, {0, 60}}, .posVar = {{0, 0}, {40, 20}},
     .life = 3, .lifeVar = 0.25f, .startSize = 54, .startSizeVar = 10,
     .startColor = {0.76f, 0.25f, 0.12f, 1}, .endColor = {0, 0, 0, 1}, .blendAdditive = true},
    // Fireworks
    {.gravity = {0, -90}, .speed = 180, .speedVar = 50, .angle = 90, .angleVar = 20, .position = kCentre,
     .life = 3.5f, .lifeVar = 1, .startSize = 8, .startSizeVar = 2,
     .startColor = {0.5f, 0.5f, 0.5f, 1}, .startColorVar = {0.5f, 0.5f, 0.5f, 0.1f},
     .endColor = {0.1f, 0.1f, 0.1f, 0.2f}, .endColorVar = {0.1f, 0.1f, 0.1f, 0.2f}},
    // Flower
    {.speed = 80, .speedVar = 10, .radialAccel = -60, .tangentialAccel = 15, .angle = 90, .angleVar = 360,
     .position = kCentre, .life = 4, .lifeVar = 1, .startSize = 30, .startSizeVar = 10,
     .startColor = {0.5f, 0.5f, 0.5f, 1}, .startColorVar = {0.5f, 0.5f, 0.5f, 0.5f},
     .endColor = {0, 0, 0, 1}, .blendAdditive = true},
    // Galaxy
    {.speed = 60, .speedVar = 10, .radialAccel = -80, .tangentialAccel = 80, .angle = 90, .angleVar = 360,
     .position = kCentre, .life = 4, .lifeVar = 1, .startSize = 37, .startSizeVar = 10,
     .startColor = {0.12f, 0.25f, 0.76f, 1}, .endColor = {0, 0, 0, 1}, .blendAdditive = true},
    // Meteor
    {.gravity = {-200, 200}, .speed = 15, .speedVar = 5, .angle = 90, .angleVar = 360, .position = kCentre,
     .life = 2, .lifeVar = 1, .startSize = 60, .startSizeVar = 10,
     .startColor = {0.2f, 0.4f, 0.7f, 1}, .startColorVar = {0, 0, 0.2f, 0.1f},
     .endColor = {0, 0, 0, 1}, .blendAdditive = true},
    // Rain
    {.gravity = {10, -10}, .speed = 130, .speedVar = 30, .radialAccelVar = 1, .tangentialAccelVar = 1,
     .angle = -90, .angleVar = 5, .position = {{0.5f, 1}, {0, 0}}, .posVar = {{0.5f, 0}, {0, 0}},
     .life = 4.5f, .startSize = 4, .startSizeVar = 2, .emission = Emission::Fixed, .fixedRate = 20,
     .startColor = {0.7f, 0.8f, 1, 1}, .endColor = {0.7f, 0.8f, 1, 0.5f}},
    // Smoke
    {.speed = 25, .speedVar = 10, .angle = 90, .angleVar = 5,
     .position = {{0.5f, 0}, {0, 0}}, .posVar = {{0, 0}, {20, 0}},
     .life = 4, .lifeVar = 1, .startSize = 60, .startSizeVar = 10,
     .startColor = {0.8f, 0.8f, 0.8f, 1}, .startColorVar = {0.02f, 0.02f, 0.02f, 0},
     .endColor = {0, 0, 0, 1}},
    // Snow
    {.gravity = {0, -1}, .speed = 5, .speedVar = 1, .radialAccelVar = 1, .tangentialAccelVar = 1,
     .angle = -90, .angleVar = 5, .position = {{0.5f, 1}, {0, 10}}, .posVar = {{0.5f, 0}, {0, 0}},
     .life = 45, .lifeVar = 15, .startSize = 10, .startSizeVar = 5,
     .emission = Emission::Fixed, .fixedRate = 10,
     .startColor = {1, 1, 1, 1}, .endColor = {1, 1, 1, 0}},
    // Spiral
    {.speed = 150, .radialAccel = -380, .tangentialAccel = 45, .angle = 90, .position = kCentre,
     .life = 12, .startSize = 20,
     .startColor = {0.5f, 0.5f, 0.5f, 1}, .startColorVar = {0.5f, 0.5f, 0.5f, 0},
     .endColor = {0.5f, 0.5f, 0.5f, 1}, .endColorVar = {0.5f, 0.5f, 0.5f, 0}},
    // Sun
    {.speed = 20, .speedVar = 5, .angle = 90, .angleVar = 360, .position = kCentre,
     .life = 1, .lifeVar = 0.5f, .startSize = 30, .startSizeVar = 10,
     .startColor = {0.76f, 0.25f, 0.12f, 1}, .endColor = {0, 0, 0, 1},
     .blendAdditive = true, .blendBeforeTexture = true},
};
// clang-format on

static_assert(std::size(kPresets) == VLParticlePreset::Sun + 1, "one row for every kind");

} // namespace

// The kind's number is the row's index, with no range check: Fire is 1 and takes the second row.
// The static_assert above compares only the number of rows, so two swapped rows would still
// compile and give each effect the other's look. A new kind needs its row at the same place as in
// the enum.
const VLParticlePreset& VLParticlePreset::of(Kind kind) {
    return kPresets[kind];
}

// The window size is read once, here, so a system already set up does not move when the window
// changes later. The pool must exist beforehand because the emission rate is derived from
// totalParticles().
void VLParticlePreset::applyTo(VLParticleSystemQuad& system) const {
    // The blend is set exactly once, either here or after the texture at the end. Only the Sun row
    // asks for this early place, so there setTexture() finds the blend already chosen.
    if (blendBeforeTexture)
        system.setBlendAdditive(blendAdditive);
    system.setDuration(duration);
    system.setEmitterMode(VLParticleSystem::kVLParticleModeGravity);
    system.setGravity(gravity);
    system.setSpeed(speed);
    system.setSpeedVar(speedVar);
    system.setRadialAccel(radialAccel);
    system.setRadialAccelVar(radialAccelVar);
    system.setTangentialAccel(tangentialAccel);
    system.setTangentialAccelVar(tangentialAccelVar);
    system.setAngle(angle);
    system.setAngleVar(angleVar);
    const CGSize window = VLDirector::sharedDirector()->winSize();
    // Fire's half share of the width plus 60 points of height becomes (240, 60) in a 480 by 320
    // window.
    system.setPosition(position.in(window));
    // The variance goes through the same conversion: Rain's half share becomes 240 points in a
    // window 480 wide, while Fire's (40, 20) is the same in any window.
    system.setPosVar(posVar.in(window));
    system.setLife(life);
    system.setLifeVar(lifeVar);
    system.setStartSize(startSize);
    system.setStartSizeVar(startSizeVar);
    system.setEndSize(VLParticleSystem::kVLParticleStartSizeEqualToEndSize);
    const float pool = static_cast<float>(system.totalParticles());
    switch (emission) {
    case Emission::PoolPerLife:
        // Particles are replaced about as fast as they die, which keeps the pool in use: Fire's
        // 250 over 3 s give about 83 a second. A row using this must give a life, as the default
        // of 0 would be the divisor.
        system.setEmissionRate(pool / life);
        break;
    case Emission::PoolPerDuration:
        // Spends the pool within the duration: Explosion's 700 over 0.1 s give 7000 a second. A
        // row using this must set a finite duration of its own, since the default is the infinite
        // one.
        system.setEmissionRate(pool / duration);
        break;
    case Emission::Fixed:
        // Here the pool size does not affect the density: Rain's 20 a second living 4.5 s keep
        // about 90 drops alive. A row that leaves out fixedRate emits at a rate of 0.
        system.setEmissionRate(fixedRate);
        break;
    }
    system.setStartColor(startColor);
    system.setStartColorVar(startColorVar);
    system.setEndColor(endColor);
    system.setEndColorVar(endColorVar);
    system.setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    // For the other rows the blend comes last, so the row's choice stands over any blend that
    // setting the texture brought with it.
    if (!blendBeforeTexture)
        system.setBlendAdditive(blendAdditive);
}
