/*
 * Ends a race and settles what it earned. handleGameOver leads: raceIsOver fixes the places, the
 * finish time and the race-over flag, then endGameThread reads the race into mSnapshot, has
 * RaceRewards turn that into mRewards, and applies the result according to the game mode. Career
 * and arcade finishes also queue a save and lead on to the end-race screen. createEndRaceLayer has
 * to build that screen beforehand, since the finish only fills and reveals the layer it finds in
 * mEndRaceLayer; without one the rewards are still paid. cleanup takes the layer down with the
 * race.
 */
#include "race/session/GameLayer.h"

#include "app/shell/AchievementHandler.h"
#include "app/sounds/WKLSounds.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/session/BeginRaceLayer.h"
#include "race/session/EndRaceLayer.h"
#include "race/session/HudLayer.h"

#include <algorithm>

using platform::Log;

void GameLayer::handleGameOver() {
    // raceIsOver sets this flag, so a second finish signal stops here and cannot pay the rewards
    // twice.
    if (mIsRaceOver)
        return;
    ++mGameOverCount;
    raceIsOver();
    endGameThread();
}

void GameLayer::raceIsOver() {
    if (!mHero)
        return;
    // The places and the clock at the finish: from here on neither changes.
    forceUpdateRacersPos();
    // Read before the end-of-race actions and before the boat is marked as finished, so neither
    // can affect the stored time.
    mFinishTimeInLap = mHero->currentTimeInLap();
    mHero->performActionsEndOfRace();
    if (RaceHud* hud = raceHud())
        hud->forceUpdate();
    mIsRaceOver = true;
    mHero->setAsRaceOver();
    for (const RefPtr<Ship>& opponent : mOpponents) {
        updateOpponentNewLap(opponent.get());
        opponent->setAsRaceOver();
    }
}

// Fills the snapshot in stages and returns at the first stage that has nothing to read. Outside a
// career event only the mode, coins, places and multipliers are set; hasEvent, hasBundle and
// hasNextLicenseBundle tell the reward code how far a career snapshot got.
RaceSnapshot GameLayer::takeRaceSnapshot() const {
    RaceSnapshot snapshot;
    snapshot.gamemode = mCurrentGameMode;
    snapshot.coinCollected = mCoinCollected;
    if (mHero) {
        snapshot.position = mHero->currentPos();
        snapshot.killPosition = mHero->currentKillPos();
        snapshot.coinMultiplier = mHero->coinMultiplier();
        snapshot.toolMultiplier = mHero->toolMultiplier();
    }
    if (mCurrentGameMode != GameSettings::kCareerEvent)
        return snapshot;
    // The random draw is stored in the snapshot rather than made while the rewards are computed,
    // so one snapshot carries all the chance its rewards depend on.
    snapshot.toolDraw = platform::Random::rand();
    // Held until the function returns, so the event, its bundle and the sibling events are read as
    // one consistent state of the career.
    std::lock_guard lock(GlobalDataManager::careerLock());
    const Event* event = mCurrentEvent.get();
    if (!event)
        return snapshot;
    snapshot.hasEvent = true;
    snapshot.eventType = event->eventType();
    snapshot.prizeForGold = event->prizeForGold();
    snapshot.eventTrophyBefore = event->getTrophy();
    // placeFor takes the snapshot itself, so the position fields above must be filled before this
    // call.
    const int place = RaceRewards::placeFor(snapshot);
    snapshot.eventTrophyForPlace = event->getTrophyForPos(place);
    const EventBundle* bundle = event->eventBundle();
    if (!bundle)
        return snapshot;
    snapshot.hasBundle = true;
    snapshot.licenseCategory = bundle->licenseCategory();
    snapshot.bundleGoldPrize = bundle->goldPrize();
    snapshot.bundleTrophyBefore = bundle->currentTrophy();
    // Lowest trophy among the bundle's other events, leaving out the one just raced because its
    // trophy may change with this result. With siblings at 3, 1 and 2 this gives 1; in a bundle of
    // one event the field keeps its initial value.
    for (const RefPtr<Event>& other : bundle->events())
        if (other.get() != event)
            snapshot.otherEventsLowestTrophy = std::min(snapshot.otherEventsLowestTrophy, other->getTrophy());
    const GlobalDataManager* data = GlobalDataManager::existingInstance();
    // The next licence is the category after this bundle's: a bundle in category 2 asks whether
    // category 3 has one. With no career data loaded the answer is false.
    snapshot.hasNextLicenseBundle = data && data->getLicenseForCategory(snapshot.licenseCategory + 1);
    return snapshot;
}

void GameLayer::endGameThread() {
    // One step on the main thread: the rewards are worked out from a snapshot of the race, every write
    // (career, boat, HUD, sound, screens) happens here, and only the save leaves for the save queue.
    if (!mHero)
        return;
    Hero& hero = *mHero;
    WKLSounds::stopBackGroundMusic();
    hero.setIsGazButtonPressed(false);
    forceUpdateRacersPos();
    // The end-race screen takes the place of a begin-race window still open.
    if (BeginRaceLayer* window = mBeginRaceLayer.get())
        window->closeLayer();
    // Must come before setBestPos and updateTrophy further down: the snapshot's "before" trophies
    // have to be those held when the race ended, or the rewards would be compared with a career
    // that already includes this result.
    mSnapshot = takeRaceSnapshot();
    mRewards = RaceRewards::rewardsFor(mSnapshot);
    mHasRewards = true;
    const int place = mRewards.place;
    EndRaceLayer* endRace = mEndRaceLayer.get();
    std::vector<RefPtr<RozaStats>> newRoza;

    if (mCurrentGameMode == GameSettings::kCareerEvent) {
        Event* event = mCurrentEvent.get();
        EventBundle* bundle = event ? event->eventBundle() : nullptr;
        if (event && mRewards.unlocksLicenseBundle)
            event->checkToUnlockLicenseBundle(place);
        hero.setEndGameStatsFor(place);
        hero.submitOtherLeaderboards();
        hero.submitTrackLeaderboards();
        if (AchievementHandler* achievements = AchievementHandler::sharedInstance()) {
            achievements->refreshAchievementData(&hero);
            achievements->updateDeferedAchievements();
        }
        if (mRewards.sound != RaceRewards::kNoSound)
            if (WKLSounds* sounds = WKLSounds::existingInstance())
                sounds->playSFXWithPitch(1.0f, 0, mRewards.sound, false);
        {
            // The scope keeps the lock to the career writes and the boat query; logging, the end
            // screen and the save submission run after it is released.
            std::lock_guard lock(GlobalDataManager::careerLock());
            if (event) {
                event->setBestPos(place);
                event->save();
            }
            if (bundle) {
                // The bundle recomputes its own trophy after the event has its new best place. A
                // difference from the predicted change is only logged: the gold paid below still
                // follows the snapshot.
                const int delta = bundle->updateTrophy();
                if (delta != mRewards.trophyDelta)
                    Log::warning("race: the bundle's trophy moved by %d, the snapshot said %d", delta,
                                 mRewards.trophyDelta);
            }
            if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer()) {
                pilot->addGold(mRewards.totalGold());
                pilot->addTool(mRewards.toolsWon);
            }
            // Asked after the event, the bundle and the pilot have been updated, so the answer
            // reflects this race's result.
            if (bundle)
                newRoza = EventManager::newlyUnlockedRozaFor(bundle->licenseCategory());
        }
        Log::info("race rewards: place %d, %d coins for the place, %d collected, gold %d, tools %d", place,
                  mRewards.coins, mSnapshot.coinCollected, mRewards.gold, mRewards.toolsWon);
        if (mRewards.trophy > 0)
            Log::info("race rewards: trophy %d, +%d gold", mRewards.trophy, mRewards.trophyGold);
        for (const RefPtr<RozaStats>& roza : newRoza)
            Log::info("race rewards: new boat %s", roza->rozaInfos().rozaName.c_str());
        if (endRace)
            endRace->prepareWithGameRef(this, mRewards.gold, mRewards.toolsWon, mRewards.trophy,
                                        mRewards.trophyGold, place, true, true, true);
        // The save reaches the career through the manager only: nothing of this race is touched there.
        SaveQueue::sharedInstance()->submit("end-of-race save", [] {
            return SaveQueue::careerSave([](GlobalDataManager& data) { return data.endgameSave(); });
        });
    } else if (mCurrentGameMode == GameSettings::kArcade) {
        if (PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer())
            pilot->addGold(mRewards.gold);
        Log::info("race rewards: place %d, %d coins collected", place, mRewards.gold);
        if (endRace)
            endRace->prepareWithGameRef(this, 0, 0, 0, 0, place, true, false, true);
    } else if (mCurrentGameMode == GameSettings::kIntroRace) {
        hero.turnCrazyRotationOn();
        if (HudLayer* hud = mHudLayerRef.get())
            hud->runAction(
                VLSequence::actions({VLDelayTime::actionWithDuration(HudLayer::kAfterExploConvoDelay),
                                     VLCallBlock::actionWithBlock([hud] { hud->launchAfterExploConvo(); })}));
    }
    // Solo arcade races have no branch above, so they earn no gold here, yet they are saved like
    // the others.
    if (mCurrentGameMode == GameSettings::kArcade || mCurrentGameMode == GameSettings::kArcadeAlone)
        // The coins and the best times of an arcade race reach the disk as it ends, as a career event's do:
        // the results screen may be the last thing the player sees.
        SaveQueue::sharedInstance()->submit("arcade end-of-race save", [] {
            return SaveQueue::careerSave([](GlobalDataManager& data) {
                const bool saved = data.midgameSave();
                // synchronize stands first in the condition so that it runs even when midgameSave
                // has failed; the job still reports success only if both succeed.
                return CloudUserDefaults::synchronize() && saved;
            });
        });
    Log::info("race over: place %d, total %s", place, hero.formatTotalTime().c_str());
    // The other modes keep their pause button and get neither the victory animation nor the
    // results screen from here.
    if (mCurrentGameMode == GameSettings::kCareerEvent || mCurrentGameMode == GameSettings::kArcade) {
        // The end screen leads on from here: the pause button, which can pause the race no more, goes.
        if (HudLayer* hud = mHudLayerRef.get())
            hud->getRidOfPauseButton();
        launchVictoryForPos(place);
        if (endRace) {
            endRace->setVisible(true);
            if (mCurrentGameMode == GameSettings::kCareerEvent)
                endRace->showResult(kCareerResultsDelay, kCareerTreasureDelay, std::move(newRoza));
            else
                endRace->showResult(kArcadeResultsDelay, 0, {});
        }
    }
}

// Does nothing when the layer already exists, so repeated calls keep the first one. The HUD has to
// exist first because the layer takes its race scenes from it.
void GameLayer::createEndRaceLayer() {
    HudLayer* hud = mHudLayerRef.get();
    if (!hud || mEndRaceLayer)
        return;
    EndRaceLayer* layer = EndRaceLayer::node();
    if (!layer) {
        Log::error("race: the end-race screen cannot be built");
        return;
    }
    layer->setRaceScenes(hud->raceScenes());
    layer->setHud(hud);
    layer->setVisible(false);
    // The cast comes before the division, so an odd size keeps its half: a width of 1025 gives
    // 512.5, not 512.
    layer->setPosition({static_cast<float>(mScreenW) / 2, static_cast<float>(mScreenH) / 2});
    addChild(layer, kEndRaceZ);
    mEndRaceLayer = layer;
}

void GameLayer::cleanup() {
    RaceLayer::cleanup();
    if (EndRaceLayer* layer = mEndRaceLayer.get()) {
        // Off the screen first (where the scene has not taken it off already): it hands the controller back.
        if (layer->isRunning())
            layer->onExit();
        layer->removeFromParentAndCleanup(true);
    }
}

void GameLayer::launchVictoryForPos(int place) {
    RaceHud* hud = raceHud();
    if (!hud)
        return;
    // The animation is for the podium, while showTrophyFor receives the place whatever it is, so
    // fourth place still reaches it.
    if (place >= 1 && place <= 3)
        hud->startVictoryAnim();
    hud->showTrophyFor(place);
}
