/*
 * Sets up an endless swirl around the middle of the window. node() and init() choose the default
 * pool size, and initWithTotalParticles() applies the settings only when the base could make the
 * pool.
 */
#include "engine/nodes/VLParticleGalaxy.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleGalaxy* VLParticleGalaxy::node() {
    auto* system = newAutoreleased<VLParticleGalaxy>();
    return system->init() ? system : nullptr;
}

bool VLParticleGalaxy::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleGalaxy::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(60);
    setSpeedVar(10);
    // The inward pull and the sideways push of 80 below are equally strong, which turns the
    // straight outward paths into a spiral.
    setRadialAccel(-80);
    setRadialAccelVar(0);
    setTangentialAccel(80);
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
    setStartSize(37);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // 200 particles over a life of 4 s give 50 a second.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.12f, 0.25f, 0.76f, 1});
    setStartColorVar({0, 0, 0, 0});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    // With additive blending the black end colour adds nothing, so particles vanish although their
    // alpha stays 1.
    setBlendAdditive(true);
    return true;
}
