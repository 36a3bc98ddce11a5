/*
 * Sets up a quad particle system as one short burst from the middle of the window. node() runs
 * init(), which passes the default pool size to initWithTotalParticles(). There the base makes the
 * pool first, and if that fails no setting is applied.
 */
#include "engine/nodes/VLParticleExplosion.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleExplosion* VLParticleExplosion::node() {
    auto* system = newAutoreleased<VLParticleExplosion>();
    return system->init() ? system : nullptr;
}

bool VLParticleExplosion::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleExplosion::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(0.1f);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(70);
    setSpeedVar(40);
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
    setLife(5);
    setLifeVar(2);
    setStartSize(15);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // Reads back the pool size and the duration, so both must be set by now: 700 particles over
    // 0.1 s give 7000 a second, which uses up the pool within the burst.
    setEmissionRate(static_cast<float>(totalParticles()) / duration());
    setStartColor({0.7f, 0.1f, 0.2f, 1});
    setStartColorVar({0.5f, 0.5f, 0.5f, 0});
    // The end alpha is 0 without variance, so particles fade out whatever colour they drift to.
    setEndColor({0.5f, 0.5f, 0.5f, 0});
    setEndColorVar({0.5f, 0.5f, 0.5f, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(false);
    return true;
}
