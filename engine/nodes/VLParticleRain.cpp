/*
 * Sets up endless rain along the top edge of the window. initWithTotalParticles() applies the
 * settings after the base has made the pool; node() and init() reach it with the default size.
 */
#include "engine/nodes/VLParticleRain.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleRain* VLParticleRain::node() {
    auto* system = newAutoreleased<VLParticleRain>();
    return system->init() ? system : nullptr;
}

bool VLParticleRain::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleRain::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({10, -10});
    setSpeed(130);
    setSpeedVar(30);
    setRadialAccel(0);
    setRadialAccelVar(1);
    setTangentialAccel(0);
    setTangentialAccelVar(1);
    setAngle(-90);
    setAngleVar(5);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    setPosition({w / 2, h});
    // Half the width to either side of the middle covers the whole edge: 240 around 240 in a
    // window 480 wide.
    setPosVar({w / 2, 0});
    setLife(4.5f);
    setLifeVar(0);
    setStartSize(4);
    setStartSizeVar(2);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // Independent of the pool: 20 a second living 4.5 s make about 90 drops at once, so a larger
    // count does not thicken the rain.
    setEmissionRate(20);
    setStartColor({0.7f, 0.8f, 1, 1});
    setStartColorVar({0, 0, 0, 0});
    setEndColor({0.7f, 0.8f, 1, 0.5f});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(false);
    return true;
}
