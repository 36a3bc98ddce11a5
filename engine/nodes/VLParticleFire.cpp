/*
 * Sets up an endless, additively blended fire. The node() and init() pair only supplies the
 * default pool size; the look is settled in initWithTotalParticles(), once the base has made the
 * pool.
 */
#include "engine/nodes/VLParticleFire.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleFire* VLParticleFire::node() {
    auto* system = newAutoreleased<VLParticleFire>();
    // On failure the caller gets null and the object is left to the autorelease pool.
    return system->init() ? system : nullptr;
}

bool VLParticleFire::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleFire::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(60);
    setSpeedVar(20);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(10);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    // Only x follows the window: a 480 point wide one gives (240, 60), and the height stays 60
    // points on any screen.
    setPosition({w / 2, 60});
    setPosVar({40, 20});
    setLife(3);
    setLifeVar(0.25f);
    setStartSize(54);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // The life must be set before this: 250 / 3 is about 83 a second.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.76f, 0.25f, 0.12f, 1});
    setStartColorVar({0, 0, 0, 0});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(true);
    return true;
}
