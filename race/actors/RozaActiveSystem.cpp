/*
 * Runs a boat's active system: while switched on it spends stored energy at intervals and applies
 * its effect to the boat. startActivating and stopActivating only set flags; the per-frame update
 * does the work through handleSystem, which applies the effect while active and undoes it once
 * after a stop. Running out of energy stops the system the same way as a call to stopActivating.
 */
#include "race/actors/RozaActiveSystem.h"

#include "app/sounds/WKLSounds.h"
#include "platform/core/Log.h"
#include "race/actors/Ship.h"

#include <algorithm>
#include <cmath>

using platform::Log;

namespace {

// Far below a frame's step (1/60 s) and far above the rounding of a few hundred steps' sum.
constexpr float kTimerSlack = 1e-4f;

} // namespace

RozaActiveSystem* RozaActiveSystem::systemWithShip(Ship* ship, int type, float primaryValue) {
    auto* system = newAutoreleased<RozaActiveSystem>();
    return system->initWithShip(ship, type, primaryValue) ? system : nullptr;
}

// Checks everything before setting any field, so a refused call leaves the system as it was.
// Energy starts at 0, so the system cannot be switched on until it is refilled.
bool RozaActiveSystem::initWithShip(Ship* ship, int type, float primaryValue) {
    if (!isKnownType(type)) {
        Log::error("RozaActiveSystem: active-system type %d is none of 1-5; nothing is mounted", type);
        return false;
    }
    // A system that spends nothing would run for ever.
    if (!(primaryValue > 0) || !std::isfinite(primaryValue)) {
        Log::error("RozaActiveSystem: an active system of type %d cannot spend %g energy; nothing is mounted",
                   type, static_cast<double>(primaryValue));
        return false;
    }
    mShipOwner = ship;
    mType = type;
    mPrimaryValue = primaryValue;
    mTimer = 0;
    mEnergyMax = kEnergyMax;
    mCurrentEnergy = 0;
    mIsActive = false;
    mWasJustDeactivated = false;
    return true;
}

void RozaActiveSystem::startActivating() {
    if (mCurrentEnergy > 0)
        mIsActive = true;
}

// Leaves the boat untouched: the flag makes the next update undo the effect. A stop while already
// off must not raise it, or the undoing would run again.
void RozaActiveSystem::stopActivating() {
    if (!mIsActive)
        return;
    mIsActive = false;
    mWasJustDeactivated = true;
}

// A fraction from 0 to 1, unlike the 0 to 100 that refillEnergyPercentage takes.
float RozaActiveSystem::getEnergyFillPercent() const {
    return mEnergyMax > 0 ? mCurrentEnergy / mEnergyMax : 0;
}

// The percentage is of the full store, not of what is left: at half full, 25 gives three quarters.
// The negated test also turns away NaN.
void RozaActiveSystem::refillEnergyPercentage(float percent) {
    if (!(percent > 0))
        return;
    mCurrentEnergy = std::min(mEnergyMax, mCurrentEnergy + mEnergyMax * percent / 100);
}

// The last payment may be larger than the rest: with 3 left, spending 5 leaves 0 and stops the
// system.
void RozaActiveSystem::useEnergy(float amount) {
    mCurrentEnergy -= amount;
    if (mCurrentEnergy <= 0) {
        mCurrentEnergy = 0;
        stopActivating();
    }
}

void RozaActiveSystem::update(float dt) {
    handleSystem(dt);
}

// Without the slack, rounding left over from the summed frame steps could delay a payment by a
// frame.
bool RozaActiveSystem::isDue() const {
    return mTimer <= kTimerSlack;
}

// The timer is set, not added to, so a long frame costs one payment and no backlog builds up.
void RozaActiveSystem::useTick() {
    useEnergy(mPrimaryValue);
    mTimer = kUsePeriod;
}

bool RozaActiveSystem::ownerIsPlayer() const {
    const Ship* ship = mShipOwner.get();
    return ship && ship->type() == Ship::kHero;
}

// Called every active frame, so a loop that is already playing is left alone rather than
// restarted.
void RozaActiveSystem::loopSound(int soundId) const {
    if (!ownerIsPlayer())
        return;
    if (WKLSounds* sounds = WKLSounds::existingInstance(); sounds && sounds->currentLoopingSfx() != soundId)
        sounds->playSFX(soundId, true);
}

// The sounds are shared by the whole game, so handleSystem calls this for the player's boat alone;
// an opponent switching off must not silence the player's loop.
void RozaActiveSystem::stopAllSfx() {
    if (WKLSounds* sounds = WKLSounds::existingInstance()) {
        sounds->stopLoopingSfx();
        sounds->stopSfx(kJumpSound);
    }
}

void RozaActiveSystem::handleSystem(float dt) {
    // Counts down while switched off too, so a system started after a long pause pays on its first
    // frame, while quick off and on again does not bring a payment forward.
    mTimer -= dt;
    Ship* ship = mShipOwner.get();
    if (!ship)
        return;
    const bool player = ownerIsPlayer();
    if (mIsActive) {
        switch (mType) {
        case kShield:
            loopSound(kShieldLoop);
            ship->startActiveShield();
            if (isDue())
                useTick();
            break;
        case kBoost:
            loopSound(kBoostLoop);
            if (player)
                ship->disableBestTime();
            ship->changeAccelModifier(kBoostAccel);
            ship->changeSpeedModifier(kBoostSpeed);
            if (isDue())
                useTick();
            break;
        case kRepair:
            loopSound(kRepairLoop);
            if (isDue()) {
                // Paid before the repair, so the last of the energy still buys a full repair step
                // even when it switches the system off.
                useEnergy(mPrimaryValue);
                ship->repairPercent(kRepairPercent);
                mTimer = kRepairPeriod;
            }
            break;
        case kAreaStun:
            loopSound(kAreaStunLoop);
            ship->startActiveStunAoe();
            if (isDue())
                useTick();
            break;
        case kJump:
            // Held down, the system jumps once: the boat is already jumping until it is switched off.
            if (ship->jumpByForce(kJumpForce, dt)) {
                if (player)
                    if (WKLSounds* sounds = WKLSounds::existingInstance())
                        sounds->playSFX(kJumpSound, false);
                useTick();
            }
            break;
        default:
            break;
        }
        return;
    }
    // When a payment above empties the store, this part runs on the next update, since the active
    // branch has already returned.
    if (!mWasJustDeactivated)
        return;
    mWasJustDeactivated = false;
    switch (mType) {
    case kShield:
        if (player)
            stopAllSfx();
        ship->stopActiveShield();
        break;
    case kBoost:
        if (player)
            stopAllSfx();
        // A modifier of 1 is the neutral value that ends the boost.
        ship->changeAccelModifier(1);
        ship->changeSpeedModifier(1);
        break;
    case kRepair:
        if (player)
            stopAllSfx();
        break;
    case kAreaStun:
        if (player)
            stopAllSfx();
        ship->stopActiveStunAoe();
        break;
    case kJump:
        ship->stopActiveJump();
        break;
    default:
        break;
    }
}
