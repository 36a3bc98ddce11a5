/*
 * Runs a ship's temporary states: speed, damage and start boosts, the shield reserve, stuns, and
 * the mounted active system with its bubble. Activating a boost sets a multiplier and a timer;
 * manageBoostTimers counts the timers down and puts the multipliers back to 1. The two kinds of
 * stun, a timer and an area flag, share one sign, so each checks the other before showing or
 * hiding it. Sprites may be absent, so state is set before the drawing is attempted.
 */
#include "race/actors/Ship.h"

#include "app/sounds/WKLSounds.h"
#include "career/ActiveSystem.h"
#include "career/EquipmentItem.h"
#include "career/GameSettings.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/ShipArt.h"
#include "race/course/QVParticleSplash.h"
#include "race/course/Terrain.h"

#include <algorithm>

using platform::Log;

using ship_art::foreverAnimation;
using ship_art::kActiveShieldZ;
using ship_art::kAtlas;
using ship_art::kAtlasFrames;

namespace {

bool rectsMeet(const CGRect& a, const CGRect& b) {
    // Boxes that merely touch along an edge count as meeting, since the comparisons include
    // equality.
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

} // namespace

// ---- Boosts, shield and repair

void Ship::activateSpeedBoost() {
    mSpeedBooster = kSpeedBoost;
    // Restarts the timer rather than adding to it. The multiplier lengthens the boost and leaves
    // its strength alone.
    mSpeedBoosterTimer = kSpeedBoostTime * mPowerUpMultiplier;
    ++mNbPwerUsed;
    ++mNbSpeedUsed;
    if (isHeroType())
        disableBestTime();
}

void Ship::activateDamageBoost() {
    mDamageBooster = kDamageBoost;
    mDamageBoosterTimer = kDamageBoostTime * mPowerUpMultiplier;
    ++mNbPwerUsed;
    startDmgAnim();
}

void Ship::activateShield() {
    // Replaces what was left of an earlier shield instead of stacking on it. Here the multiplier
    // scales the points, as a shield has no timer.
    mShieldBoosterReserve = kShieldPoints * mPowerUpMultiplier;
    ++mNbPwerUsed;
    if (!mShieldSprite)
        return;
    mShieldSprite->setVisible(true);
    mShieldSprite->stopAllActions();
    if (mShieldAnim)
        mShieldSprite->runAction(mShieldAnim.get());
}

void Ship::turnOffShield() {
    mShieldBoosterReserve = 0;
    if (!mShieldSprite || !mShieldSprite->visible())
        return;
    mShieldSprite->setVisible(false);
    mShieldSprite->stopAllActions();
}

namespace {

void startSign(VLSprite* sign, VLAction* anim) {
    if (!sign)
        return;
    sign->setVisible(true);
    // Without this a sign started twice would run its animation twice over.
    sign->stopAllActions();
    sign->setColor({255, 255, 255});
    if (anim)
        sign->runAction(anim);
}

void stopSign(VLSprite* sign) {
    // Called each frame once a boost has run out: a hidden sign is left alone.
    if (!sign || !sign->visible())
        return;
    sign->setVisible(false);
    sign->stopAllActions();
}

} // namespace

void Ship::startStunAnim() {
    startSign(mStunNode.get(), mStunAnim.get());
}

void Ship::stopStunAnim() {
    stopSign(mStunNode.get());
}

void Ship::startDmgAnim() {
    startSign(mDmgNode.get(), mDmgAnim.get());
}

void Ship::stopDmgAnim() {
    stopSign(mDmgNode.get());
}

void Ship::repairPercent(float percent) {
    if (mTmxRoza)
        mTmxRoza->reformPartialyTo(percent, !mIsNotOnScreen);
}

// ---- Stun

void Ship::addStunTimer(float seconds) {
    // Stuns add up to a cap: were it 5 s, 4 s left plus 3 s more would give 5. During an area stun
    // the sign is already showing, so it is not restarted.
    mStunTimer = std::min(kMaxStunTime, mStunTimer + seconds);
    if (mStunTimer > 0 && !mIsStunnedByAoe)
        startStunAnim();
}

void Ship::updateStunTimer(float dt) {
    if (mStunTimer <= 0)
        return;
    // Clamped at 0, so the call that reaches it hides the sign and later calls return early.
    mStunTimer = std::max(0.0f, mStunTimer - dt);
    if (mStunTimer <= 0 && !mIsStunnedByAoe)
        stopStunAnim();
}

float Ship::stunVelocityModifier() {
    // Falls in a straight line from 1 with no time left to 0.6 at the cap; half the cap gives 0.8.
    const float timerShare = 1 - 0.4f * mStunTimer / kMaxStunTime;
    // Changes state: under an area stun each call takes 2% off the last value, 1 then 0.98 then
    // 0.9604, down to the floor. The slowdown thus deepens with the number of calls, not with
    // time. Out of the area it returns to 1 at once.
    const float area = mIsStunnedByAoe ? std::max(kAoeStunFloor, mActiveStunVelocityModif * 0.98f) : 1.0f;
    mActiveStunVelocityModif = area;
    // The stronger slowdown wins; the two are not multiplied.
    return std::min(timerShare, area);
}

void Ship::activateStun() {
    if (mIsStunnedByAoe || mIsIncapacited)
        return;
    mIsStunnedByAoe = true;
    // A running stun timer has already put the sign up.
    if (mStunTimer <= 0)
        startStunAnim();
}

void Ship::deactivateStun() {
    if (!mIsStunnedByAoe)
        return;
    mIsStunnedByAoe = false;
    // While the timer still runs the sign stays, and updateStunTimer hides it later.
    if (mStunTimer <= 0)
        stopStunAnim();
}

// ---- Area stun and active system

void Ship::checkAoeStun() {
    if (!mHasAoeStunActive || mIsIncapacited || !mActiveSystem ||
        mActiveSystem->type() != RozaActiveSystem::kAreaStun)
        return;
    const RaceLayer* race = mGameRef.get();
    if (!race)
        return;
    const CGRect area = getTouchBoxForStun();
    auto cover = [this, &area](Ship* other) {
        // The ship itself is skipped, as it may be the hero or one of the opponents being gone
        // through. The call is made for its effect; no result is used.
        if (other && other != this && rectsMeet(other->getTouchBox(), area))
            other->isInAOEStunRange();
    };
    for (const RefPtr<Ship>& opponent : race->opponentShips())
        cover(opponent.get());
    cover(race->heroShip());
}

void Ship::attachActiveSystem(EquipmentItem* item) {
    if (!item || !item->isActiveSystem())
        return;
    const auto* definition = dynamic_cast<const ActiveSystem*>(item->fetchEquipment());
    if (!definition)
        return;
    const RaceLayer* race = mGameRef.get();
    const int mode = race ? race->currentGameMode() : GameSettings::kNoRace;
    // A hero's item needs at least one upgrade, except in a licence test or arcade mode. Ships of
    // other types mount it regardless.
    const bool mounts = item->nbUpgrade() >= 1 || mType != kHero || mode == GameSettings::kLicenseTest ||
                        mode == GameSettings::kArcade;
    if (mounts)
        attachActiveSystem(definition->type(), definition->primaryValue());
}

bool Ship::attachActiveSystem(int systemType, float primaryValue) {
    // Built before the old system is touched, so a failure leaves the present one mounted.
    RozaActiveSystem* system = RozaActiveSystem::systemWithShip(this, systemType, primaryValue);
    if (!system)
        return false;
    // A system mounted again replaces the one before, and its art.
    if (mActiveSystem) {
        mActiveSystem->stopActivating();
        mActiveSystem->update(0);
    }
    if (mActiveShieldContainer) {
        mActiveShieldContainer->removeFromParentAndCleanup(true);
        const VLNode* old = mActiveShieldContainer.get();
        // This list holds its own reference, so the old bubble would live on in it. The member is
        // cleared afterwards, which keeps the compared pointer valid during the search.
        std::erase_if(mAttachedNodeWithRotationArray,
                      [old](const RefPtr<VLNode>& node) { return node.get() == old; });
        mActiveShieldContainer = nullptr;
        mActiveShieldSprite = nullptr;
        mActiveShieldAnim = nullptr;
    }
    mActiveSystem = system;
    // Does nothing while a bubble container exists, which is why the old one is cleared above.
    createEffectsFor(system);
    return true;
}

void Ship::startActivating() {
    if (mActiveSystem && !mIsIncapacited && !hasStunActive())
        mActiveSystem->startActivating();
}

void Ship::stopActivating() {
    // Has no stun or incapacity check, unlike startActivating, so an activation begun before a
    // stun can still be ended.
    if (mActiveSystem)
        mActiveSystem->stopActivating();
}

void Ship::createEffectsFor(RozaActiveSystem* system) {
    if (!system || system->type() != RozaActiveSystem::kShield || mActiveShieldContainer)
        return;
    // Without its frame the shield still takes every hit; it only draws nothing.
    constexpr const char* kBubbleFrame = "rozaShield_1.png";
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kBubbleFrame)) {
        Log::warning("Ship: the frame %s is not in %s; the active shield draws nothing", kBubbleFrame,
                     kAtlasFrames);
        return;
    }
    VLSprite* bubble = VLSprite::spriteWithSpriteFrameName(kBubbleFrame);
    if (!bubble)
        return;
    RefPtr<VLNodeRGBA> container = VLNodeRGBA::node();
    container->setCascadeColorEnabled(true);
    container->setCascadeOpacityEnabled(true);
    bubble->setColor(kActiveShieldTint);
    container->addChild(bubble);
    // The bubble hangs on the terrain, not on the ship, so it has to be given the ship's place and
    // angle.
    container->setPosition(position());
    container->setRotation(rotation());
    container->setVisible(false);
    mActiveShieldContainer = container;
    mActiveShieldSprite = bubble;
    mActiveShieldAnim = foreverAnimation("shield_anim");
    RaceLayer* race = gameRef();
    if (Terrain* terrain = race ? race->terrain() : nullptr)
        terrain->addChild(container.get(), kActiveShieldZ);
    // Done even without a terrain; the container then has no parent and is not drawn.
    attachNode(container.get(), true);
}

void Ship::startActiveShield() {
    // A repeated start would otherwise set the animation back to its first frame.
    if (mIsActiveShieldOn)
        return;
    mIsActiveShieldOn = true;
    if (!mActiveShieldContainer)
        return;
    mActiveShieldContainer->setColor({255, 255, 255});
    // Being off screen hides the bubble but leaves the shield on.
    mActiveShieldContainer->setVisible(!mIsNotOnScreen);
    if (mActiveShieldAnim && mActiveShieldSprite) {
        mActiveShieldSprite->stopAction(mActiveShieldAnim.get());
        mActiveShieldSprite->runAction(mActiveShieldAnim.get());
    }
}

void Ship::stopActiveShield() {
    mIsActiveShieldOn = false;
    if (!mActiveShieldContainer)
        return;
    mActiveShieldContainer->setVisible(false);
    if (mActiveShieldSprite)
        mActiveShieldSprite->stopAllActions();
}

// ---- Start boost

void Ship::activateAccelerateBoost(float factor, float duration) {
    mAccelerateBooster = factor;
    mAccelerateBoosterTimer = duration;
    // A factor of 1 or less uses the same timer but gets neither the splash colour nor the sound.
    if (isHeroType() && factor > 1)
        pumpWaterParticlesColor();
}

void Ship::stopAccelerateBoost() {
    mAccelerateBooster = 1;
    // Marks that no boost is running; manageBoostTimers tests for exactly this value.
    mAccelerateBoosterTimer = -1;
    if (isHeroType())
        restoreParticlesColor();
}

void Ship::pumpWaterParticlesColor() {
    if (mParticleSysSplash)
        mParticleSysSplash->setStartColor(kBoostSplashColor);
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(15, false);
}

void Ship::restoreParticlesColor() {
    if (mParticleSysSplash)
        mParticleSysSplash->setStartColor(kSplashColor);
}

void Ship::manageBoostTimers(float dt) {
    // An idle timer rests at 0, drops below it on each call with a positive dt and is put back, so
    // this reset runs every frame and must stay harmless to repeat.
    mSpeedBoosterTimer -= dt;
    if (mSpeedBoosterTimer < 0) {
        mSpeedBoosterTimer = 0;
        mSpeedBooster = 1;
    }
    mDamageBoosterTimer -= dt;
    if (mDamageBoosterTimer < 0) {
        stopDmgAnim();
        mDamageBoosterTimer = 0;
        mDamageBooster = 1;
    }
    // A timer at 0.01 with a dt of 0.016 drops to -0.006 on this call; the next call ends the
    // boost and sets -1, after which neither branch runs.
    if (mAccelerateBoosterTimer >= 0)
        mAccelerateBoosterTimer -= dt;
    else if (mAccelerateBoosterTimer > -1)
        stopAccelerateBoost();
}
