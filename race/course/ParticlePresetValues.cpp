/*
 * Copies a preset's values into a particle system and supplies the screen-dependent numbers and
 * textures that presets share. A preset fills the struct, calls applyTo, and then picks a texture
 * through useFrame or useBorderSquare, which look in the sprite-frame cache. Two fields use -1 as
 * a mark instead of a value: one leaves the position type alone, the other derives the emission
 * rate.
 */
#include "race/course/ParticlePresetValues.h"

#include "app/settings/GlobalSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLParticleSystemQuad.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"

namespace {

constexpr const char* kBorderSquare = "zozazBorder.png";
constexpr const char* kHudSheet = "hud.plist";

} // namespace

void ParticlePresetValues::applyTo(VLParticleSystemQuad& system) const {
    system.setDuration(duration);
    system.setEmitterMode(VLParticleSystem::kVLParticleModeGravity);
    system.setGravity(gravity);
    system.setSpeed(speed);
    system.setSpeedVar(speedVar);
    system.setRadialAccel(radialAccel);
    system.setRadialAccelVar(radialAccelVar);
    system.setTangentialAccel(tangentialAccel);
    system.setTangentialAccelVar(tangentialAccelVar);
    // A preset that leaves the mark in place keeps whatever position type the system had before.
    if (positionType != kKeepPositionType)
        system.setPositionType(static_cast<int>(positionType));
    system.setAngle(angle);
    system.setAngleVar(angleVar);
    system.setPosition(position);
    system.setPosVar(posVar);
    system.setLife(life);
    system.setLifeVar(lifeVar);
    system.setStartSize(startSize);
    system.setStartSizeVar(startSizeVar);
    system.setEndSize(endSize);
    // A pool of 100 particles with a life of 0.4 gives 250 per second. The derived rate divides by
    // life, so a preset relying on it must set a life above zero; lifeVar plays no part.
    system.setEmissionRate(emissionRate == kPoolPerLife ? static_cast<float>(system.totalParticles()) / life
                                                        : emissionRate);
    system.setStartColor(startColor);
    system.setStartColorVar(startColorVar);
    system.setEndColor(endColor);
    system.setEndColorVar(endColorVar);
    // Without the flag the system's spin values are left untouched, not reset.
    if (zeroSpin) {
        system.setStartSpin(0);
        system.setStartSpinVar(0);
        system.setEndSpin(0);
        system.setEndSpinVar(0);
    }
}

float ParticlePresetValues::deviceScale() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
}

CGSize ParticlePresetValues::window() {
    return VLDirector::sharedDirector()->winSize();
}

CGPoint ParticlePresetValues::burstSpread() {
    // The tablet is tested first, so its spread wins whatever the second test would say.
    if (GlobalSettings::sharedInstance()->isOnIpad())
        return {21.333f, 24};
    if (GlobalSettings::sharedInstance()->isOnRetina4())
        return {11.833f, 10};
    return {10, 10};
}

// On false the system keeps the texture it had, and the missing frame has been reported.
bool ParticlePresetValues::useFrame(VLParticleSystemQuad& system, const std::string& frameName) {
    VLSpriteFrameCache* cache = VLSpriteFrameCache::sharedSpriteFrameCache();
    VLSpriteFrame* frame = cache->spriteFrameByName(frameName);
    if (!frame) {
        cache->reportMissingFrame(frameName);
        return false;
    }
    system.setTexture(frame->texture(), frame->rect());
    return true;
}

void ParticlePresetValues::useBorderSquare(VLParticleSystemQuad& system) {
    // Looked up here first because useFrame would report a missing frame, while its absence is an
    // expected case with the image to fall back on.
    if (VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kBorderSquare)) {
        useFrame(system, kBorderSquare);
        return;
    }
    // The cache logs a file it cannot load; the system then has no texture.
    if (VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kBorderSquare))
        system.setTexture(texture);
}

void ParticlePresetValues::loadHudSheet() {
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kHudSheet);
}
