/*
 * Sets up an endless fountain of sparks in widely varied colours. initWithTotalParticles() does
 * the work after the base has made the pool, and node() and init() lead to it with the default
 * size.
 */
#include "engine/nodes/VLParticleFireworks.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleFireworks* VLParticleFireworks::node() {
    auto* system = newAutoreleased<VLParticleFireworks>();
    return system->init() ? system : nullptr;
}

bool VLParticleFireworks::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleFireworks::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    // Works against the upward speed of 180: a spark sent straight up loses 90 a second, tops out
    // after 2 s about 180 points up, and falls for the rest of its 3.5 s.
    setGravity({0, -90});
    setSpeed(180);
    setSpeedVar(50);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(20);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    setPosition({w / 2, h / 2});
    setPosVar({0, 0});
    setLife(3.5f);
    setLifeVar(1);
    setStartSize(8);
    setStartSizeVar(2);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // 1500 particles over a life of 3.5 s give about 429 a second.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.5f, 0.5f, 0.5f, 1});
    setStartColorVar({0.5f, 0.5f, 0.5f, 0.1f});
    setEndColor({0.1f, 0.1f, 0.1f, 0.2f});
    setEndColorVar({0.1f, 0.1f, 0.1f, 0.2f});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(false);
    return true;
}
