/*
 * Sets up an endless, narrow column of smoke. The path is node(), init(), then
 * initWithTotalParticles(), which gives up with false, before any setting, when the base cannot
 * make the pool.
 */
#include "engine/nodes/VLParticleSmoke.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleSmoke* VLParticleSmoke::node() {
    auto* system = newAutoreleased<VLParticleSmoke>();
    return system->init() ? system : nullptr;
}

bool VLParticleSmoke::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleSmoke::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(25);
    setSpeedVar(10);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(5);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    // Particles start right on the bottom edge, spread 20 points around the middle whatever the
    // window's width.
    setPosition({w / 2, 0});
    setPosVar({20, 0});
    setLife(4);
    setLifeVar(1);
    setStartSize(60);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // Uses the life set above: 200 / 4 gives 50 a second.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.8f, 0.8f, 0.8f, 1});
    setStartColorVar({0.02f, 0.02f, 0.02f, 0});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    // Without additive blending the opaque black end colour shows, so the smoke darkens as it ages
    // instead of fading out.
    setBlendAdditive(false);
    return true;
}
