/*
 * Keeps a ship's lap and race clocks and refills its guns and active system when a lap ends. Each
 * lap's seconds are banked into the race total, and the first call that marks the race over
 * freezes the time formatTotalTime prints.
 */
#include "race/actors/Ship.h"

#include "app/shell/Tools.h"
#include "career/Pilot.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"

#include <string>

// ---- Laps and race times

void Ship::refillAmmo(int amount) {
    mLastRefill = amount;
    for (RozaGun* gun : {mPrimaryGun.get(), mSecondaryGun.get()})
        if (gun)
            gun->refillAmmo(static_cast<float>(amount));
    if (mActiveSystem)
        mActiveSystem->refillEnergyPercentage(static_cast<float>(amount));
}

void Ship::performActionsEndOfLap(int refill) {
    addLap();
    resetLap();
    refillAmmo(refill);
}

void Ship::resetLap() {
    mCurrentTotalTime += mCurrentTimeInLap;
    mCurrentTimeInLap = 0;
}

void Ship::setAsRaceOver() {
    if (mOwnRaceIsOver)
        return;
    mOwnRaceIsOver = true;
    // Holds banked laps only; the seconds of a lap still running enter just the estimate below.
    mTimeAtEndOfRace = mCurrentTotalTime;
    const RaceLayer* race = mGameRef.get();
    if (mType != kOpponent || !race)
        return;
    // An opponent short of the finish gets its time scaled up by distance: 60 s at x = 3000 of
    // 4000 becomes 80 s.
    const float finish = static_cast<float>(race->getMaxLaps()) * race->getTerrainLenght();
    const float x = position().x;
    if (x >= finish)
        return;
    // A boat still behind the course's start has covered nothing to take an average speed from.
    mTimeAtEndOfRace = x > 0 ? finish * (mCurrentTotalTime + mCurrentTimeInLap) / x : kUnfinishedTime;
}

std::string Ship::formatTotalTime() const {
    return Tools::formatPreciseTime(mTimeAtEndOfRace);
}

void Ship::setPilotInfos(Pilot* pilot) {
    mPilot = pilot;
}

RacerInfo::RozaRef* Ship::getRozaRef() const {
    return mTmxRoza.get();
}
