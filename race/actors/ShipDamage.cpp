/*
 * Damage to a boat, from the hit to its return. Shots, beams, rocks and plain damage meet the
 * active shield first, then the booster reserve, and what remains removes pixels from mTmxRoza.
 * Shots and beams then go through breakIfBelowLevel, which measures the share of pixels left and
 * blows the boat up when it is too low. The explosion raises mIsIncapacited, which bars further
 * shots, beams and a second explosion until revive lowers it. Fires come from a fixed pool that
 * runFireAt reuses.
 */
#include "race/actors/Ship.h"

#include "app/shell/Tools.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Projectile.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/actors/ShipArt.h"
#include "race/course/QVParticleSplash.h"

#include <algorithm>
#include <cmath>

using platform::Log;

using ship_art::playBoatSfx;

// ---- Hits by shots and beams

void Ship::handleReceivedCollision(GameObject* object) {
    // The boat's own shots, shots that report getHit and hits on a boat out of action are ignored.
    // For the rest, damageToDo is lowered along the way until it holds what the shot can still do
    // afterwards.
    auto* shot = dynamic_cast<Projectile*>(object);
    if (!shot || shot->type() != kProjectile || shot->owner() == this || mIsIncapacited || shot->getHit())
        return;
    const CGRect box = getTouchBox();
    const CGRect shotBox = shot->getTouchBox();
    const CGPoint point{shotBox.origin.x + shotBox.size.width / 2 - box.origin.x,
                        shotBox.origin.y + shotBox.size.height / 2 - box.origin.y};
    const int kind = shot->getType();
    int damage = shot->damageToDo();
    if (kind == Projectile::kMine && shot->isDisabled())
        damage = 0;
    bool shielded = false;
    if (mIsActiveShieldOn) {
        shot->setDamageToDo(0);
        damage = 0;
        shielded = true;
    } else {
        const float reserve = mShieldBoosterReserve;
        // A reserve of 20 against 8 damage leaves 12, and a shot with nothing left to do. A
        // stunner costs 15 more, which here takes the reserve to -3 and so ends the shield.
        if (reserve >= float(damage) && reserve > 0 && damage >= 1) {
            mShieldBoosterReserve -= float(damage);
            shot->setDamageToDo(0);
            damage = 0;
            if (kind == Projectile::kStunner) {
                mShieldBoosterReserve -= 15;
                shot->markAsInactive();
            }
            if (mShieldBoosterReserve <= 0)
                turnOffShield();
            shielded = true;
        } else if (reserve > 0 && float(damage) > reserve) {
            // With 3.5 in reserve, 10 damage becomes 6, the fraction dropped. A remainder under 1
            // becomes 0, which still counts as a shielded hit but removes no pixels.
            damage = int(std::trunc(float(damage) - reserve));
            shot->setDamageToDo(damage);
            turnOffShield();
            shielded = true;
        } else if (damage < 1) {
            // Reached with no damage to deal, as by a disabled mine. Such a stunner stuns whatever
            // the reserve holds, since both branches above need at least 1 damage.
            if (kind == Projectile::kStunner) {
                addStunTimer(shot->damageBonus() * 2.5f);
                shot->markAsInactive();
            }
            return;
        }
    }
    // Armour turns damage into a number of pixels, at least one. At a resistance of 0.75, 10
    // damage asks for 8 pixels.
    if (damage >= 1)
        damage = std::max(1, int(std::lround(float(damage) * mEffectiveArmorResistance)));
    const int destroyed =
        damage >= 1 && mTmxRoza ? mTmxRoza->destroyZozazAt(point, shot->width(), damage) : 0;
    mDamageReceived += float(destroyed);
    // Pixels are turned back into damage before they are taken off the shot. At 0.75, 6 pixels
    // found cost 8 damage, so a shot of 10 keeps 2; if 8 are found, the cost rounds to 11 and the
    // shot is spent.
    shot->setDamageToDo(shot->damageToDo() - int(std::lround(float(destroyed) / mEffectiveArmorResistance)));
    // A shot that found no pixels and met no shield goes on unchanged, for instance through a hole
    // in the hull.
    if (destroyed >= 1 || shielded) {
        // True just for the hit that breaks the boat, so the kill and the crash are counted once.
        if (breakIfBelowLevel())
            if (auto* shooter = dynamic_cast<Ship*>(shot->owner())) {
                shooter->setKillCount(shooter->killCount() + 1);
                setCrashCount(crashCount() + 1);
            }
        const bool explosive = Projectile::isExplosiveType(kind);
        if (shot->damageToDo() >= 1) {
            if (explosive)
                shot->launchExplosion();
        } else if (explosive) {
            shot->launchExplosion();
            shot->hasHit();
        } else {
            shot->markAsInactive();
        }
    }
    if (destroyed >= 1) {
        playHitSound();
        if (!isHeroType())
            mTimeSinceLastDamage = 0;
        if (!mIsNotOnScreen)
            showHitAnimAt(point, destroyed, kind);
    }
}

// Unlike a shot, a beam carries nothing over from shield to hull: a reserve of 2 hit by 5 ends the
// shield, and the hull loses no pixels in that call.
void Ship::handleLaserCollision(CGRect laser, RozaGun* gun, GameObject* shooter) {
    if (mIsIncapacited)
        return;
    const auto* firing = dynamic_cast<Ship*>(shooter);
    const float bonus = firing ? firing->getDamageBonus() : 1;
    const float damage = bonus * (gun ? gun->gunAttributes().damage : 0);
    if (mIsActiveShieldOn) {
        // The active shield takes the beam whole.
    } else if (mShieldBoosterReserve > 0) {
        mShieldBoosterReserve -= damage;
        if (mShieldBoosterReserve <= 0)
            turnOffShield();
    } else if (mTmxRoza) {
        const CGRect box = getTouchBox();
        const CGPoint point{laser.origin.x + laser.size.width / 2 - box.origin.x,
                            laser.origin.y + laser.size.height / 2 - box.origin.y};
        const int count = std::max(1, int(std::lround(damage * mEffectiveArmorResistance)));
        const int destroyed = mTmxRoza->destroyZozazAt(point, kLaserHitWidth, count);
        mDamageReceived += float(destroyed);
        if (destroyed > 0 && !mIsNotOnScreen)
            showHitAnimAt(point, destroyed, kLaserHitKind);
    }
    // The beam counts the kill; a crash is only counted for shots.
    if (breakIfBelowLevel())
        if (auto* killer = dynamic_cast<Ship*>(shooter))
            killer->setKillCount(killer->killCount() + 1);
}

// Compares the flag before and after updateZozazLevel, which may raise it through
// showExplosionAnim. A boat already out of action gives false.
bool Ship::breakIfBelowLevel() {
    const bool wasIncapacitated = mIsIncapacited;
    updateZozazLevel();
    return !wasIncapacitated && mIsIncapacited;
}

void Ship::playHitSound() {
    WKLSounds* sounds = WKLSounds::existingInstance();
    if (!sounds)
        return;
    if (isHeroType()) {
        sounds->playSFX(12, false);
        return;
    }
    const RaceLayer* layer = gameRef();
    sounds->playSFXWithPitch(1.0f, 0, 12, false,
                             WKLSounds::Distance{position().x - (layer ? layer->getHeroPosX() : 0)});
}

void Ship::eliminate() {
    // Has to come before the explosion, where incapacitedForTime reads it to decide whether a
    // revive timer starts.
    mCanRevive = false;
    showExplosionAnim();
}

// ---- Damage, explosion and respawn

int Ship::hittingRocksAt(CGPoint point, float strength, int width) {
    // Returns 1 for a hit the shield took whole, else the pixels removed. Armour plays no part,
    // and the hull level is not measured here, so lost pixels break the boat only when
    // updateZozazLevel next runs.
    if (mIsActiveShieldOn)
        return 1;
    if (mShieldBoosterReserve > strength) {
        mShieldBoosterReserve -= strength;
        return 1;
    }
    // A shield that took part of the hit makes it count, pixels or not: the rock still pushes and sounds.
    int result = 0;
    if (mShieldBoosterReserve > 0) {
        // Subtracted before the shield is turned off, while the reserve still counts. A reserve of
        // 3 against 5 leaves 2 for the hull.
        strength -= mShieldBoosterReserve;
        turnOffShield();
        result = 1;
    }
    if (strength != 0 && mTmxRoza) {
        const int count = std::max(1, int(std::lround(strength)));
        return std::max(result, mTmxRoza->destroyZozazAt(point, width, count));
    }
    return result;
}

// Returns only the pixels lost; shielded, which may be null, tells whether a shield met the hit.
// Both can report something when the reserve covers just part of the damage. Damage under 1
// touches neither reserve nor hull.
int Ship::takeDamageAt(CGPoint point, float damage, int width, bool* shielded) {
    bool touched = false;
    int destroyed = 0;
    if (mIsActiveShieldOn) {
        touched = true;
    } else {
        if (mShieldBoosterReserve > 0 && damage >= 1) {
            touched = true;
            if (mShieldBoosterReserve >= damage) {
                mShieldBoosterReserve -= damage;
                damage = 0;
                if (mShieldBoosterReserve <= 0)
                    turnOffShield();
            } else {
                damage = std::trunc(damage - mShieldBoosterReserve);
                turnOffShield();
            }
        }
        if (damage >= 1 && mTmxRoza) {
            const int count = std::max(1, int(std::lround(damage * mEffectiveArmorResistance)));
            destroyed = mTmxRoza->destroyZozazAt(point, width, count);
            mDamageReceived += float(destroyed);
        }
    }
    if (shielded)
        *shielded = touched;
    return destroyed;
}

// The level is the pixels now over the pixels at the start: 30 of 120 gives 0.25. It must fall
// below kExplosionLevel, not just reach it, for the boat to explode.
void Ship::updateZozazLevel() {
    const int full = mTmxRoza ? mTmxRoza->zozazOriginalCount() : 0;
    if (full <= 0) {
        Log::warning("Ship: a boat without pixels counts as whole");
        mCurrentZozazLevel = 1;
        return;
    }
    mCurrentZozazLevel = float(mTmxRoza->zozazCurrentCount()) / float(full);
    if (mCurrentZozazLevel < kExplosionLevel)
        showExplosionAnim();
}

// Shorter for a hero on screen. A reduction of 1 turns 1.8 into 0.8, which incapacitedForTime
// raises to its floor of 1.
float Ship::outOfActionTime() const {
    const bool onScreen = !isNotOnScreen();
    const float base = (onScreen && isHeroType()) ? 1.8f : 2.5f;
    return base - mRespawnTimeReduction;
}

void Ship::showExplosionAnim() {
    if (mIsIncapacited)
        return;
    RaceLayer* race = mGameRef.get();
    playBoatSfx(7, 10.0f, isHeroType(), position().x, race);
    Log::info("Ship: type %d explodes", mType);
    if (isNotOnScreen()) {
        // Raised before triggerExplosion, which would otherwise return without blowing the hull
        // apart. Off screen no fires are lit and the pixels go at once.
        mIsIncapacited = true;
        triggerExplosion();
        incapacitedForTime(outOfActionTime());
        return;
    }
    if (isHeroType() && race)
        race->screenShakeTest();
    mIsIncapacited = true;
    incapacitedForTime(outOfActionTime());
    // The hull catches fire in staggered spots over its whole body, then one large fire at its corner; the
    // pixels fly off once the fire has covered it.
    const CGRect box = getTouchBox();
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    float latest = 0;
    for (int i = 0; i < kExplosionSprites; ++i) {
        const bool large = i == kExplosionSprites - 1;
        const char* name = large                                 ? "explo_large_anim"
                           : platform::Random::rand() % 100 < 50 ? "explo_medium_anim"
                                                                 : "explo_small_anim";
        CGPoint at = box.origin;
        float delay = latest;
        if (!large) {
            // The floor of 1 keeps fmod from dividing by zero on an empty box.
            const float w = std::max(1.0f, box.size.width), h = std::max(1.0f, box.size.height);
            at.x += std::fmod(float(platform::Random::rand()), w);
            at.y += std::fmod(float(platform::Random::rand()), h);
            delay = float(platform::Random::rand() % 1000) / 3500.0f;
            // These delays run from 0 to about 0.29 seconds. The large fire comes last in the
            // loop, so it starts with the latest of them.
            latest = std::max(latest, delay);
        }
        runFireAt(cache->animationByName(name), at, delay, 1.0f, true);
    }
    mExplosionTimer = latest + 0.4f;
}

void Ship::runFireAt(VLAnimation* animation, CGPoint at, float delay, float scale, bool followsHull) {
    VLSpriteBatchNode* batch = Projectile::GetBatchNode();
    if (!batch || mFires.empty() || !animation || animation->frames().empty() || !animation->frames().front())
        return;
    // A fire gone out, searched from the one after the last lit; else the one lit longest ago.
    Fire* fire = nullptr;
    for (std::size_t i = 0; i < mFires.size() && !fire; ++i) {
        Fire& candidate = mFires[(mNextFire + i) % mFires.size()];
        // Being off the batch is not enough: a retain count above 1 means something besides the
        // pool still holds the action, which must not be set up anew while it may be running.
        if (!candidate.sprite->parent() && candidate.burn->retainCount() == 1)
            fire = &candidate;
    }
    if (!fire) {
        fire = &mFires[mNextFire];
        putOut(*fire);
    }
    mNextFire = std::size_t(fire - mFires.data() + 1) % mFires.size();
    VLSprite* sprite = fire->sprite.get();
    sprite->setDisplayFrame(animation->frames().front()->spriteFrame());
    sprite->setPosition(at);
    sprite->setScale(scale);
    sprite->setOpacity(0);
    batch->addChild(sprite);
    if (followsHull)
        attachNode(sprite, false);
    // Each action lasts as a new one would, and each sequence as its two actions together.
    fire->wait->setDuration(delay == 0 ? VLActionInterval::MinimumDuration : delay);
    static_cast<void>(fire->play->initWithAnimation(animation));
    // Worked out from the inside outwards: each sum reads a duration set just before it, so the
    // order matters.
    fire->waitAndShow->setDuration(fire->wait->duration() + fire->show->duration());
    fire->showAndPlay->setDuration(fire->waitAndShow->duration() + fire->play->duration());
    fire->burn->setDuration(fire->showAndPlay->duration() + fire->out->duration());
    sprite->runAction(fire->burn.get());
}

void Ship::showHitAnimAt(CGPoint point, int pixels, int projectileKind) {
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    const CGPoint corner = getTouchBox().origin;
    const CGPoint at{corner.x + point.x, corner.y + point.y};
    if (projectileKind == kBurstKindA || projectileKind == kBurstKindB) {
        // Scattered shots: a few small fires around the point, one after another.
        const float k = device();
        for (int i = 0; i < kBurstSprites; ++i) {
            const char* name = platform::Random::rand() % 2 == 0 ? "explo_medium_anim" : "explo_small_anim";
            const CGPoint off{Tools::frandWithRange(-5, 5) * k, Tools::frandWithRange(-5, 5) * k};
            runFireAt(cache->animationByName(name), {at.x + off.x, at.y + off.y}, 0.06f * float(i), 1.1f,
                      false);
        }
        return;
    }
    // Up to 7 pixels (1.4) give the small fire, 8 to 12 (1.6 to 2.4) the medium one, and 13 (2.6)
    // or more the large one.
    const float size = std::clamp(float(pixels) * 0.2f, 0.8f, 5.0f);
    const char* name = size <= 1.5f   ? "explo_small_anim"
                       : size <= 2.5f ? "explo_medium_anim"
                                      : "explo_large_anim";
    runFireAt(cache->animationByName(name), at, 0, 1.0f, false);
}

// The timer is cleared before the check, so a boat back in action stays whole and has no explosion
// pending.
void Ship::triggerExplosion() {
    mExplosionTimer = -1;
    if (!mIsIncapacited)
        return;
    mHasCrazyRotation = false;
    if (mTmxRoza)
        mTmxRoza->explosion();
    if (mPrimaryGun)
        mPrimaryGun->setVisible(false);
}

// A boat that may return gets at least one second out of action. If it may not, the hero gets the
// game-over timer and other boats get no timer.
void Ship::incapacitedForTime(float seconds) {
    incapacitated();
    if (mCanRevive)
        mReviveTimer = std::max(1.0f, seconds);
    else if (isHeroType())
        mGameOverTimer = kGameOverDelay;
}

void Ship::incapacitated() {
    mStunTimer = 0;
    if (!mIsStunnedByAoe)
        stopStunAnim();
    // The system is not updated while the boat is out of action: its shield, loop and boost go now rather
    // than when the boat is back.
    if (mActiveSystem) {
        mActiveSystem->stopActivating();
        mActiveSystem->update(0);
    }
    stopGuns();
    if (mPrimaryGun)
        mPrimaryGun->setVisible(false);
    stopStickEffect();
    stopParticleSystem(kSplashKind);
}

// The level is set to 1 by hand along with the pixel reset, as updateZozazLevel is not called here
// and the old value would still be that of the broken hull.
void Ship::revive() {
    mReviveTimer = -1;
    mIsIncapacited = false;
    Log::info("Ship: type %d is back", mType);
    if (mParticleSysSplash && !mIsNotOnScreen)
        mParticleSysSplash->resetSystem();
    if (mTmxRoza)
        mTmxRoza->reset(true, false);
    mCurrentZozazLevel = 1;
    if (mPrimaryGun)
        mPrimaryGun->setVisible(true);
    RozaGun* guns[] = {mPrimaryGun.get(), mSecondaryGun.get()};
    for (std::size_t i = 0; i < std::size(guns); ++i) {
        RozaGun* gun = guns[i];
        if (!gun)
            continue;
        gun->setOpacity(0);
        gun->stopAllActions();
        // A fade still running on the other gun slot's old gun is called off before it runs again.
        if (mGunFadeIns[i]->retainCount() > 1)
            VLDirector::sharedDirector()->actionManager()->removeAction(mGunFadeIns[i].get());
        gun->runAction(mGunFadeIns[i].get());
    }
}

// Only the shield's picture is hidden. mIsActiveShieldOn stays as it is, so hits are still
// stopped, and enableStuffWhenOutOfScreen reads it to show the picture again.
void Ship::disableStuffWhenOutOfScreen() {
    GameObject::disableStuffWhenOutOfScreen();
    if (mTmxRoza)
        mTmxRoza->setIsNotOnScreen(true);
    stopParticleSystem(kSplashKind);
    if (mActiveShieldContainer)
        mActiveShieldContainer->setVisible(false);
}

void Ship::enableStuffWhenOutOfScreen() {
    GameObject::enableStuffWhenOutOfScreen();
    if (mTmxRoza)
        mTmxRoza->setIsNotOnScreen(false);
    if (mParticleSysSplash && !mIsIncapacited)
        mParticleSysSplash->resetSystem();
    if (mActiveShieldContainer)
        mActiveShieldContainer->setVisible(mIsActiveShieldOn);
}
