/*
 * Sets up a licence test and judges it frame by frame. checkWinningConditions copies the boat, the
 * opponents and the targets into a Probe, and judge applies the rule of the licence's type to it.
 * Rules that span several frames share the fields mHasLeftWater, mHasMetConditions,
 * mLicenseTestTimer and mFigureAngle, so judge must see the frames in order, and initWithLicense
 * must come first: with no licence kept, each verdict is kRunning. updateLicenseData stands apart
 * from the verdicts and stores a better time.
 */
#include "race/session/LicenseManager.h"

#include "app/settings/GlobalSettings.h"
#include "career/License.h"
#include "race/actors/GameObject.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Ship.h"

LicenseManager::LicenseManager() = default;

LicenseManager::~LicenseManager() = default;

bool LicenseManager::initWithLicense(License* license, RaceLayer* race) {
    if (!license)
        return false;
    mLicense = license;
    mGameRef = race;
    mReachScale = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    mLicenseTargetList.clear();
    if (race && license->licenseType() == License::Target)
        for (const RefPtr<GameObject>& object : race->getGameObjectArray())
            if (object->type() == GameObject::kTarget)
                mLicenseTargetList.push_back(object);
    // Room for every target is taken here, so the refill on each frame does not allocate.
    mTargetStates.reserve(mLicenseTargetList.size());
    reset();
    return true;
}

void LicenseManager::reset() {
    mHasLeftWater = false;
    mHasMetConditions = false;
    mLicenseTestTimer = 0;
}

int LicenseManager::checkWinningConditions(float t, float dt) {
    const RaceLayer* race = mGameRef.get();
    const Ship* hero = race ? race->heroShip() : nullptr;
    // Without a race or a player's boat there is nothing to judge, so the test simply goes on.
    if (!hero)
        return kRunning;
    Probe probe;
    probe.x = hero->position().x;
    probe.speed = hero->getSpeed();
    probe.inWater = hero->isInWater();
    probe.rotationSpeed = hero->rotationSpeed();
    probe.angle = hero->getAngle();
    probe.currentLap = hero->currentLap();
    probe.damageReceived = hero->damageReceived();
    // The probe starts with all opponents counted as out, and one that can still race clears that.
    // An empty field therefore counts as beaten.
    for (const RefPtr<Ship>& opponent : race->opponentShips())
        if (!opponent->isIncapacitated())
            probe.opponentsIncapacitated = false;
    mTargetStates.clear();
    for (const RefPtr<GameObject>& target : mLicenseTargetList)
        mTargetStates.push_back({target->position().x, target->isIncapacitated()});
    probe.targets = &mTargetStates;
    return judge(probe, t, dt);
}

int LicenseManager::judge(const Probe& probe, float t, float dt) {
    const License* license = mLicense.get();
    if (!license)
        return kRunning;
    // The time limit comes before any rule, so a pass that comes too late is a failure. A time
    // exactly equal to bronze is still in time.
    if (license->timeBronze() < t)
        return kFailed;
    const bool finish = probe.x > license->finalDistance();
    auto byFinish = [&] { return mHasMetConditions ? kPassed : kFailed; };
    int verdict = kRunning;
    switch (license->licenseType()) {
    case License::Braking:
        if (probe.speed == 0 && probe.x > license->minimalDistance())
            return kPassed;
        return finish ? kFailed : kRunning;
    case License::Figure:
        if (!probe.inWater) {
            mHasLeftWater = true;
            // Turning in the air adds up with its sign, so turning back takes degrees away. At 7
            // radians a second, half a second of flight gives about 200.5 degrees, just over the
            // 200 needed.
            mFigureAngle += probe.rotationSpeed * dt * kDegrees;
        } else if (!mHasLeftWater) {
            mFigureAngle = 0;
        } else {
            const float landing = probe.angle * kDegrees;
            if (landing > -kLandingLimit && landing < kLandingLimit) {
                if (mFigureAngle > kFigureAngle)
                    mHasMetConditions = true;
            } else {
                verdict = kFailed;
            }
        }
        return finish ? byFinish() : verdict;
    case License::Sticky:
        // The flag is set before the air check below, so even a boat that is airborne on its first
        // frame starts with the condition met. Once the boat has left the water nothing sets it
        // again, so one flight that is too long loses it until reset.
        if (!mHasLeftWater)
            mHasMetConditions = true;
        if (!probe.inWater) {
            mHasLeftWater = true;
            mLicenseTestTimer += dt;
        } else {
            mLicenseTestTimer = 0;
        }
        // The limit itself is allowed: with frames of 0.25 s, the second airborne frame reaches
        // 0.5 and passes, the third reaches 0.75 and fails.
        if (mLicenseTestTimer > kStickyAirTime) {
            mHasMetConditions = false;
            verdict = kFailed;
        }
        return finish ? byFinish() : verdict;
    case License::BestLap:
        return probe.currentLap > 0 ? kPassed : kRunning;
    case License::Target:
        if (!mHasMetConditions) {
            if (probe.targets)
                for (const TargetState& target : *probe.targets) {
                    // The reach doubles on a tablet: with the boat at 1000, a target counts as
                    // passed when its x is below 1020 on a phone and below 1040 on a tablet.
                    if (target.x < probe.x + kTargetReach * mReachScale) {
                        mHasMetConditions = target.incapacitated;
                        if (!target.incapacitated)
                            verdict = kFailed;
                    } else {
                        mHasMetConditions = false;
                    }
                }
        } else {
            verdict = kRunning;
        }
        return finish ? byFinish() : verdict;
    case License::Obstacle:
        if (probe.damageReceived > 0)
            return kFailed;
        return finish ? kPassed : kRunning;
    case License::Duel:
        // Once met, the condition stays met, even if an opponent is back in the race by the time
        // the player finishes.
        if (!mHasMetConditions)
            mHasMetConditions = probe.opponentsIncapacitated;
        verdict = finish ? byFinish() : kRunning;
        // This check comes last so that damage overrides a pass earned at the finish.
        if (license->licenseId() == kNoDamageDuelId && probe.damageReceived > 0)
            verdict = kFailed;
        return verdict;
    default:
        return kRunning;
    }
}

bool LicenseManager::updateLicenseData(float timeInLap) {
    License* license = mLicense.get();
    if (!license)
        return false;
    // A best time of zero or less means none is stored yet. An equal time is no record: 42.0
    // against 42.0 changes nothing and answers false.
    if (license->timeBest() <= 0 || timeInLap < license->timeBest()) {
        license->setBestTime(timeInLap);
        license->save();
        return true;
    }
    return false;
}
