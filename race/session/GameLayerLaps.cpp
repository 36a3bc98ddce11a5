/*
 * Turns the distance each boat has covered into laps and decides when the player's race or licence
 * test ends. checkHeroLap compares the laps covered with the hero's own count and hands new ones
 * to updateNewHeroLap, which by game mode refills the boat, updates the lap label or ends the
 * race; career rules sit in updateNewHeroLapCareer. Licence tests go through updateLicense
 * instead, where the referee's verdict leads to ghost, trophy and reward. Opponents are advanced
 * separately by updateOpponentNewLap, with the same refill rules.
 */
#include "race/session/GameLayer.h"

#include "app/shell/AchievementHandler.h"
#include "app/sounds/WKLSounds.h"
#include "career/Event.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/SaveQueue.h"
#include "platform/core/Log.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseManager.h"

#include <algorithm>
#include <cmath>

using platform::Log;

// ---- Laps, positions and the end of the race

void GameLayer::checkHeroLap(float dt) {
    if (mIsRaceOver || !mHero)
        return;
    Hero& hero = *mHero;
    const float length = getTerrainLenght();
    // Positions keep growing over the laps: on a terrain 1000 long, x = 2500 gives lap 2, counted
    // from 0. A zero length gives lap 0, since an infinite quotient could not be cast to int.
    const int lap = length > 0 ? static_cast<int>(std::floor(hero.position().x / length)) : 0;
    switch (mCurrentGameMode) {
    case GameSettings::kLicenseTest:
        // The referee judges licence tests; a best-lap test still counts its laps here.
        if (const License* license = mLicense.get();
            license && license->licenseType() == 3 && hero.currentLap() < lap)
            hero.addLap();
        // Called on every pass, not just on a new lap, because the referee also needs the time and
        // dt in between.
        updateLicense(dt);
        break;
    case GameSettings::kCareerEvent:
        // A hero marked ready for game over gets through without a new lap, so the career race can
        // end between two line crossings.
        if (lap > hero.currentLap() || hero.isReadyForGameOver())
            updateNewHeroLap(dt, lap);
        break;
    case GameSettings::kArcade:
    case GameSettings::kArcadeAlone:
    case GameSettings::kTraining:
        if (lap > hero.currentLap())
            updateNewHeroLap(dt, lap);
        break;
    case GameSettings::kIntroRace: {
        if (lap > hero.currentLap())
            updateNewHeroLap(dt, lap);
        const float height = kIntroJumpHeight * (mTablet ? 2.0f : 1.0f);
        // Speed and height must both be reached in the same pass. updateNewHeroLap has no finish
        // for the intro race, so this jump is what ends it here.
        if (hero.getSpeed() >= kIntroJumpSpeed && hero.position().y > height)
            handleGameOver();
        break;
    }
    default:
        break;
    }
}

// Pays a third of the gold prize per trophy step gained, with the fraction cut off: a gain of 2 on
// a prize of 100 gives 66.67, so 66, and a gain of 3 pays the full 100. No gain or no prize pays
// nothing.
int GameLayer::licenseRewardFor(int gain, int goldPrize) {
    if (gain <= 0 || goldPrize <= 0)
        return 0;
    return static_cast<int>(std::trunc(static_cast<float>(gain) / 3.0f * static_cast<float>(goldPrize)));
}

void GameLayer::updateLicense(float dt) {
    LicenseManager* referee = mLicenseManager.get();
    License* license = mLicense.get();
    if (!referee || !license || !mHero || mIsRaceOver)
        return;
    Hero& hero = *mHero;
    const float time = hero.currentTimeInLap();
    // While the verdict is kRunning nothing below happens; any other verdict closes the test in
    // this same call.
    const int verdict = referee->checkWinningConditions(time, dt);
    if (verdict == LicenseManager::kRunning)
        return;
    WKLSounds::stopBackGroundMusic();
    raceIsOver();
    hero.setIsGazButtonPressed(false);
    HudLayer* hud = mHudLayerRef.get();
    const bool success = verdict == LicenseManager::kPassed;
    bool newBest = false;
    if (success) {
        // The result is recorded before the achievements are refreshed and before the bundle's
        // trophy is updated further down, so both work after the new time is in. The ghost is
        // replaced only when this run is a new best.
        newBest = referee->updateLicenseData(time);
        if (newBest) {
            hero.saveGhostToBest();
            hero.threadedSaveGhost();
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(1.0f, 0, 43, false);
        }
        AchievementHandler* achievements = AchievementHandler::sharedInstance();
        achievements->refreshAchievementData(nullptr);
        achievements->updateDeferedAchievements();
        if (hud)
            hud->startVictoryAnim();
    } else {
        if (hud && time > license->timeBronze())
            hud->flashTime();
        // A first attempt leaves a ghost, even a failed one.
        if (license->getTrophy() == 0 || !hero.hasGhost()) {
            // Without a trophy each failed run replaces the ghost; once a trophy is held, a
            // failure leaves an existing ghost alone.
            hero.saveGhostToBest();
            hero.threadedSaveGhost();
        }
    }
    hero.stopGhost();
    if (hud)
        hud->forceUpdate();
    // A licence without a bundle gives a gain of 0, which licenseRewardFor turns into no reward.
    LicenseBundle* bundle = license->licenseBundle();
    const int gain = bundle ? bundle->updateTrophy() : 0;
    // The bundle's reward is credited here, once, and saved; the window only shows it.
    if (const int reward = licenseRewardFor(gain, bundle ? bundle->goldPrize() : 0); reward > 0)
        if (GlobalDataManager* data = GlobalDataManager::existingInstance())
            if (PilotPlayer* player = data->pilotPlayer()) {
                player->addGold(reward);
                SaveQueue::sharedInstance()->submit("licence reward", [] {
                    return SaveQueue::careerSave([](GlobalDataManager& data) { return data.midgameSave(); });
                });
            }
    Log::info("licence %d %s in %.2f s%s, bundle trophy %+d", license->licenseId(),
              success ? "passed" : "failed", static_cast<double>(time), newBest ? " (new best)" : "", gain);
    if (hud)
        hud->licenseOver(success ? 1 : 0, time, newBest, gain);
}

// Returns -1 outside a licence test, even if a licence is still held.
int GameLayer::currentLicenseId() const {
    const License* license = mLicense.get();
    return mCurrentGameMode == GameSettings::kLicenseTest && license ? license->licenseId() : -1;
}

int GameLayer::demolitionRefill(int opponents, int heroPos) {
    // The lap's share is spread over the opponents; a race without any has nobody to spread it over.
    if (opponents <= 0)
        return kDemolitionRefillWithoutOpponents;
    // With 5 opponents, place 1 gives (4 * 70 + 70) / 5 = 70, place 5 gives 14 and place 6, the
    // last, gives 0. The max keeps a place beyond that from giving a negative refill.
    return std::max(0, ((opponents - heroPos) * 70 + 70) / opponents);
}

// Dereferences mHero unchecked; updateNewHeroLap tests it before calling.
void GameLayer::updateNewHeroLapCareer(int lap) {
    Hero& hero = *mHero;
    bool ready = hero.isReadyForGameOver();
    int refill = kLapRefill;
    const int eventType = currentEventType();
    const int n = static_cast<int>(mOpponents.size());
    if (lap < mMaxLaps && !ready) {
        if (eventType == Event::kDemolitionType) {
            // currentPos is a stored place, so it is brought up to date before the refill is
            // worked out from it.
            forceUpdateRacersPos();
            refill = demolitionRefill(n, hero.currentPos());
        } else if (eventType == Event::kCarnageType) {
            refill = kCarnageRefill;
        }
    }
    if (eventType == Event::kEliminationsType) {
        forceUpdateRacersPos();
        // The place that drops out moves up by one each lap: with 5 opponents it is 6 on lap 1, 5
        // on lap 2. A hero standing there ends the race; otherwise the opponent there is
        // eliminated, except on the final lap.
        const int target = n + 2 - lap;
        if (hero.currentPos() == target) {
            ready = true;
        } else if (lap < mMaxLaps) {
            for (const RefPtr<Ship>& opponent : mOpponents)
                if (opponent->currentPos() == target) {
                    opponent->eliminate();
                    // Only a racer who really dropped out is announced.
                    if (RaceHud* hud = raceHud())
                        hud->racerEliminated();
                    break;
                }
        }
    }
    // Checked after the elimination rule, which may have just set ready. A finished race gets no
    // end-of-lap refill.
    if (lap >= mMaxLaps || ready) {
        handleGameOver();
        return;
    }
    hero.performActionsEndOfLap(refill);
    if (RaceHud* hud = raceHud())
        hud->updateLapLbl(hero.currentLap() + 1, mMaxLaps, eventType != Event::kEliminationsType);
}

void GameLayer::updateNewHeroLap(float, int lap) {
    if (!mHero)
        return;
    Hero& hero = *mHero;
    RaceHud* hud = raceHud();
    switch (mCurrentGameMode) {
    case GameSettings::kCareerEvent:
        updateNewHeroLapCareer(lap);
        break;
    case GameSettings::kArcade:
    case GameSettings::kArcadeAlone:
        if (lap < mMaxLaps) {
            // Only the arcade race with opponents refills at the line; kArcadeAlone passes 0.
            hero.performActionsEndOfLap(mCurrentGameMode == GameSettings::kArcade ? kLapRefill : 0);
            if (hud)
                hud->updateLapLbl(hero.currentLap() + 1, mMaxLaps, true);
        } else {
            handleGameOver();
        }
        break;
    case GameSettings::kTraining:
        hero.performActionsEndOfLap(0);
        if (hud)
            hud->updateLapLbl(hero.currentLap() + 1, 1);
        break;
    case GameSettings::kIntroRace:
        if (lap < mMaxLaps) {
            hero.performActionsEndOfLap(0);
            if (hud)
                hud->updateLapLbl(hero.currentLap() + 1, 1);
        }
        break;
    default:
        break;
    }
}

void GameLayer::updateOpponentNewLap(Ship* opponent) {
    if (!opponent || opponent->ownRaceIsOver())
        return;
    const float length = getTerrainLenght();
    const int lap = length > 0 ? static_cast<int>(std::floor(opponent->position().x / length)) : 0;
    if (lap <= opponent->currentLap())
        return;
    int refill = kLapRefill;
    if (mCurrentGameMode == GameSettings::kCareerEvent) {
        const int eventType = currentEventType();
        if (eventType == Event::kDemolitionType) {
            forceUpdateRacersPos();
            // The amount follows the player's place, not this opponent's. Without a hero place 1
            // is used, which gives the full 70.
            refill = demolitionRefill(static_cast<int>(mOpponents.size()), mHero ? mHero->currentPos() : 1);
        } else if (eventType == Event::kCarnageType) {
            refill = kCarnageRefill;
        }
    }
    opponent->performActionsEndOfLap(refill);
    if (lap >= mMaxLaps) {
        // Its place is the one it crosses the line in (at the race's end, the one the finish gave it).
        if (!mIsRaceOver)
            opponent->setRacePosition(getPosInRaceFor(opponent));
        // Comes after the place is set: once ownRaceIsOver holds, getPosInRaceFor returns the
        // stored place instead of working out a new one.
        opponent->setAsRaceOver();
    }
}
