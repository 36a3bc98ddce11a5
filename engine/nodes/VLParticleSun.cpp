/*
 * Fills in the settings of a gravity-mode emitter at the window's centre that throws particles in
 * all directions at 15 to 25 with no acceleration, so they drift outwards while their colour fades
 * from orange to black.
 */
#include "engine/nodes/VLParticleSun.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleSun* VLParticleSun::node() {
    auto* system = newAutoreleased<VLParticleSun>();
    return system->init() ? system : nullptr;
}

bool VLParticleSun::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleSun::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setBlendAdditive(true);
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(20);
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
    setLife(1);
    setLifeVar(0.5f);
    setStartSize(30);
    setStartSizeVar(10);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // With 350 particles and a life of 1 this is 350 births a second. Single lives run from 0.5 to
    // 1.5, so about one pool's worth is alive at a time.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.76f, 0.25f, 0.12f, 1});
    setStartColorVar({0, 0, 0, 0});
    setEndColor({0, 0, 0, 1});
    setEndColorVar({0, 0, 0, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    return true;
}
