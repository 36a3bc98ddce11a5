/*
 * Sets up endless, slow snowfall across the full width of the window. The settings follow in
 * initWithTotalParticles() once the base has made the pool.
 */
#include "engine/nodes/VLParticleSnow.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleSnow* VLParticleSnow::node() {
    auto* system = newAutoreleased<VLParticleSnow>();
    return system->init() ? system : nullptr;
}

bool VLParticleSnow::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleSnow::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, -1});
    setSpeed(5);
    setSpeedVar(1);
    setRadialAccel(0);
    setRadialAccelVar(1);
    setTangentialAccel(0);
    setTangentialAccelVar(1);
    setAngle(-90);
    setAngleVar(5);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    // Flakes are at most 15 points in size, so starting 10 points above the edge keeps them out of
    // sight until they drift in.
    setPosition({w / 2, h + 10});
    setPosVar({w / 2, 0});
    setLife(45);
    setLifeVar(15);
    setStartSize(10);
    setStartSizeVar(5);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // With a life of 45 s, 10 a second make about 450 flakes at once, and 600 at the longest life
    // of 60 s, which still fits the default pool of 700.
    setEmissionRate(10);
    setStartColor({1, 1, 1, 1});
    setStartColorVar({0, 0, 0, 0});
    setEndColor({1, 1, 1, 0});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(false);
    return true;
}
