/*
 * Sets up an endless glowing ball with a tail, held at the middle of the window. As the base must
 * make the pool first, initWithTotalParticles() stops with false before any setting when that
 * fails.
 */
#include "engine/nodes/VLParticleMeteor.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleMeteor* VLParticleMeteor::node() {
    auto* system = newAutoreleased<VLParticleMeteor>();
    return system->init() ? system : nullptr;
}

bool VLParticleMeteor::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleMeteor::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    // This shapes the tail: particles start in all directions at a speed of about 15, but after
    // one second gravity has added 200 leftwards and 200 upwards, which swamps the start
    // direction.
    setGravity({-200, 200});
    setSpeed(15);
    setSpeedVar(5);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    setPosition({w / 2, h / 2});
    setPosVar({0, 0});
    setLife(2);
    setLifeVar(1);
    setStartSize(60);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // 150 particles over a life of 2 s give 75 a second.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.2f, 0.4f, 0.7f, 1});
    setStartColorVar({0, 0, 0.2f, 0.1f});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(true);
    return true;
}
