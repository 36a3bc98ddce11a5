#include "race/session/Autopilot.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/ControlEvent.h"
#include "career/License.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseInfoLayer.h"

#include <cmath>

Autopilot* Autopilot::autopilotFor(GameLayer* race) {
    auto* pilot = newAutoreleased<Autopilot>();
    pilot->mRace = race;
    return pilot;
}

void Autopilot::scan(GameLayer& race) {
    const float k = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    Opponent::scanCourse(race, race.getTerrainLenght(), Opponent::kBumpStep * k, Opponent::kBumpStep,
                         Opponent::kNoLimitSpeed * k, mPositions, mSpeeds);
    // Where the computer's boats take every crest at full speed, the autopilot still slows for the high
    // ones: it stands in for a player who wants to finish, not for a rival.
    const int track = race.getTrackName();
    if (Opponent::hasTunedSpeeds(track))
        Opponent::setApproachSpeeds(race, track, k, mPositions, mSpeeds);
    else
        Opponent::setShapeSpeeds(race, k, mPositions, mSpeeds);
    mScanned = true;
}

void Autopilot::drive() {
    GameLayer* race = mRace.get();
    Hero* hero = race ? race->hero() : nullptr;
    if (!hero)
        return;
    if (!mScanned)
        scan(*race);
    // A licence test's start window stands before the race: as a player, the driver waits for the
    // instructor's tip due over it and for its end (the window comes back), and its first press then only
    // takes the window away.
    const HudLayer* hud = race->hudLayer();
    if (LicenseInfoLayer* window = hud ? hud->licenseWindow() : nullptr;
        window && window->isStartWindow() && window->parent() && !window->isClosing()) {
        if (!window->isWaitingForTip() && window->visible())
            window->handleControl(true, ControlEvent::kA);
        return;
    }
    if (race->hasCountdown() && !race->isInCountdown() && !race->isRaceStarted()) {
        // The first press only shows the lights.
        race->handleControl(true, ControlEvent::kRight);
        race->handleControl(false, ControlEvent::kRight);
        return;
    }
    if (race->isRaceOver()) {
        // The race is over: the boat coasts with nothing held.
        if (mThrottle)
            race->handleControl(false, ControlEvent::kRight);
        if (mFire)
            race->handleControl(false, ControlEvent::kY);
        mThrottle = mFire = false;
        return;
    }
    const float k = GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
    const bool active = race->isRaceStarted() && !hero->isIncapacitated();
    bool throttle = !hero->isIncapacitated();
    bool fire = false;
    if (active) {
        const float length = race->getTerrainLenght();
        const float x = length > 0 ? std::fmod(hero->position().x, length) : hero->position().x;
        const License* licence = race->currentLicense();
        if (licence && licence->licenseType() == License::Obstacle)
            // As the instructor tells: the waves throw a boat that takes them at speed over the rocks, and
            // letting go of the throttle in the air brings it down sooner.
            throttle = hero->isInWater();
        else
            throttle = !Opponent::mustBrake(mPositions, mSpeeds, x, hero->velocity().x, 0,
                                            hero->effectiveBraking(), k);
        if (hero->isInWater()) {
            const int n = race->getOpponentsCount();
            for (int i = 0; i < n && !fire; ++i)
                fire = !race->getOpponentIncapacited(i) &&
                       Opponent::inFiringBox(hero->position(), race->getOpponentPos(i), k);
        }
    }
    // A throttle that something else let go of (a pause) is pressed again.
    if (race->isRaceStarted() && mThrottle && !hero->isGazButtonPressed())
        mThrottle = false;
    if (throttle != mThrottle) {
        race->handleControl(throttle, ControlEvent::kRight);
        mThrottle = throttle;
    }
    if (fire != mFire) {
        race->handleControl(fire, ControlEvent::kY);
        mFire = fire;
    }
}
