/*
 * Fills in the settings of a gravity-mode emitter at the window's centre whose particles all leave
 * straight up at 150 with no spread, while a pull of -380 towards the emitter and a sideways 45
 * bend their shared path into an arm.
 */
#include "engine/nodes/VLParticleSpiral.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"

VLParticleSpiral* VLParticleSpiral::node() {
    auto* system = newAutoreleased<VLParticleSpiral>();
    return system->init() ? system : nullptr;
}

bool VLParticleSpiral::init() {
    return initWithTotalParticles(kDefaultTotalParticles);
}

bool VLParticleSpiral::initWithTotalParticles(unsigned count) {
    if (!VLParticleSystemQuad::initWithTotalParticles(count))
        return false;
    setDuration(kVLParticleDurationInfinity);
    setEmitterMode(kVLParticleModeGravity);
    setGravity({0, 0});
    setSpeed(150);
    setSpeedVar(0);
    setRadialAccel(-380);
    setRadialAccelVar(0);
    setTangentialAccel(45);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(0);
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width;
    const float h = win.height;
    setPosition({w / 2, h / 2});
    setPosVar({0, 0});
    setLife(12);
    setLifeVar(0);
    setStartSize(20);
    setStartSizeVar(0);
    setEndSize(kVLParticleStartSizeEqualToEndSize);
    // With 500 particles and a life of 12 this gives about 41.7 births a second. It reads life()
    // back, so setLife has to come first.
    setEmissionRate(static_cast<float>(totalParticles()) / life());
    setStartColor({0.5f, 0.5f, 0.5f, 1});
    setStartColorVar({0.5f, 0.5f, 0.5f, 0});
    setEndColor({0.5f, 0.5f, 0.5f, 1});
    setEndColorVar({0.5f, 0.5f, 0.5f, 0});
    setTexture(VLTextureCache::sharedTextureCache()->addImage("fire.png"));
    setBlendAdditive(false);
    return true;
}
