/*
 * Sets up an endless bloom of particles sent out in all directions from the middle of the window.
 * The settings are applied in initWithTotalParticles(), after the base has made the pool that the
 * emission rate is worked out from.
 */
#include "engine/nodes/VLParticleFlower.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleFlower* VLParticleFlower::node() {
    auto* system = newAutoreleased<VLParticleFlower>();
    return system->init() ? system : nullptr;
}

bool VLParticleFlower::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleFlower::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(80);
    setSpeedVar(10);
    // The negative value pulls particles back to the emitter, while the much weaker tangential 15
    // bends their paths sideways.
    setRadialAccel(-60);
    setRadialAccelVar(0);
    setTangentialAccel(15);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    setPosition({w / 2, h / 2});
    setPosVar({0, 0});
    setLife(4);
    setLifeVar(1);
    setStartSize(30);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // Needs the life set above: 250 / 4 gives 62.5 a second, so emission keeps pace with particles
    // dying.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.5f, 0.5f, 0.5f, 1});
    setStartColorVar({0.5f, 0.5f, 0.5f, 0.5f});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(true);
    return true;
}
