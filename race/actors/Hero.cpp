/*
 * Extends the ship with lap and best times, an engine sound, passive bonuses, lasting statistics
 * and the ghost. Both init paths end in initHero, which reads the boat and the race and so needs
 * the ship to be set up first. update adds the frame time to the lap and tunes the sound. At a
 * lap's end setBestTimeForNewLap judges the time, and its flags tell the ghost code whether to
 * keep the recording. A kept ghost is marked by mHasToSaveGhost until it is archived and passed to
 * storeGhost, at the latest from the destructor.
 */
#include "race/actors/Hero.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/GameKitManager.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "audio/VASoundEngine.h"
#include "audio/VASoundSource.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/PassiveSystem.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/RaceHud.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/course/Terrain.h"

#include <algorithm>
#include <cmath>

using platform::Log;

namespace {

// Passive-system types.
constexpr int kToolMultiplier = 1;
constexpr int kCoinMultiplier = 2;
constexpr int kAutoRepair = 3;
constexpr int kDisablingChance = 4;
constexpr int kRespawnReduction = 5;
constexpr int kPowerUpMultiplier = 6;

// A range test on the mode numbers: every mode numbered from kCareerEvent to kTraining saves its
// times, so renumbering the modes changes which ones do.
bool savesBestTimes(int mode) {
    return mode >= GameSettings::kCareerEvent && mode <= GameSettings::kTraining;
}

} // namespace

Hero* Hero::heroWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment) {
    auto* hero = newAutoreleased<Hero>();
    return hero->initWithRoza(stats, layer, withEquipment) ? hero : nullptr;
}

bool Hero::initWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment) {
    if (!Ship::initWithRoza(stats, layer, withEquipment, kHero))
        return false;
    initHero();
    return true;
}

bool Hero::initWithType(int rozaType, RaceLayer* layer, bool withEquipment, bool canRevive) {
    if (!Ship::initWithType(rozaType, layer, withEquipment, -1, -1, 0, canRevive, kHero))
        return false;
    initHero();
    return true;
}

Hero::~Hero() {
    // A best ghost still waiting is archived and deflated on the ghost's queue, so the scene's teardown
    // does not wait for it; the store comes back to the main thread (the race benchmark times both sides).
    if (mHasToSaveGhost)
        threadedSaveGhost();
    if (mGhostSprite)
        mGhostSprite->removeFromParentAndCleanup(true);
    if (mEngineSound) {
        mEngineSound->stop();
        // The catalogue is cleared only while it still names this hero's source, so a sound
        // registered since is left alone.
        if (WKLSounds* sounds = WKLSounds::existingInstance();
            sounds && sounds->engineSfx() == mEngineSound.get())
            sounds->setEngineSfx(nullptr);
    }
}

void Hero::initHero() {
    mLastLap = -1;
    mLastLapWasBestForRace = false;
    mLastLapWasBestAllTime = false;
    mHittableByProj = true;
    mType = kHero;
    mHasAutoOrientationControl = true;
    // Two of the bonuses set here and below are used differently: passiveValue gives the plain
    // number, 0 without the system, while passiveFactor gives a multiplier, 1 without it.
    mRespawnTimeReduction = passiveValue(kRespawnReduction);
    mPowerUpMultiplier = passiveFactor(kPowerUpMultiplier);
    mAutoRepairRate = passiveValue(kAutoRepair);
    mDisablingChance = passiveValue(kDisablingChance);
    createEngineSound();
    setupBestTime();
}

// Gives 0 if the boat, its stats or a system of this type is absent, so callers need no check of
// their own.
float Hero::passiveValue(int passiveType) const {
    const RozaStats* stats = mTmxRoza ? mTmxRoza->stats() : nullptr;
    const PassiveSystem* system = stats ? stats->installedPassiveSystemFor(passiveType) : nullptr;
    return system ? system->value() : 0;
}

float Hero::passiveFactor(int passiveType) const {
    // The value is a percentage: 25 gives 1.25.
    return 1 + passiveValue(passiveType) / 100;
}

float Hero::coinMultiplier() const {
    return passiveFactor(kCoinMultiplier);
}

float Hero::toolMultiplier() const {
    return passiveFactor(kToolMultiplier);
}

int Hero::rozaClass() const {
    const RozaStats* stats = mTmxRoza ? mTmxRoza->stats() : nullptr;
    return stats ? stats->rozaInfos().rozaClass : 0;
}

int Hero::rozaType() const {
    const RozaStats* stats = mTmxRoza ? mTmxRoza->stats() : nullptr;
    return stats ? stats->rozaInfos().rozaType : 0;
}

int Hero::gameMode() const {
    const RaceLayer* race = mGameRef.get();
    return race ? race->currentGameMode() : GameSettings::kNoRace;
}

int Hero::trackName() const {
    const RaceLayer* race = mGameRef.get();
    return race ? race->getTrackName() : -1;
}

void Hero::setBestTimesDic(BestTimesDictionary* times) {
    // The old record and time are cleared first, because setupBestTime can return early and would
    // otherwise leave those of the former dictionary in use.
    mBestTimes = times;
    mBestStat = nullptr;
    mBestLapAllTime = 0;
    setupBestTime();
}

BestTimesDictionary* Hero::bestTimes() const {
    // A dictionary set on this hero goes before the career's; with neither, the result is null and
    // times are not stored.
    if (mBestTimes)
        return mBestTimes.get();
    GlobalDataManager* data = GlobalDataManager::existingInstance();
    return data ? data->bestTimesDic() : nullptr;
}

void Hero::createEngineSound() {
    mMinPitch = kMinPitch;
    mMaxPitch = kMaxPitch;
    WKLSounds* sounds = WKLSounds::existingInstance();
    mBaseSfxVolume = sounds ? sounds->sfxVolume() : 1;
    // The boat's class picks the sound and its tuning: classes 8 and 2 are made louder, and class
    // 4 has its highest pitch cut by a tenth. Other classes, and a boat without stats, get sound 0
    // untuned.
    switch (rozaClass()) {
    case 8:
        mEngineSoundId = 1;
        mBaseSfxVolume *= 1.2f;
        break;
    case 4:
        mEngineSoundId = 2;
        mMaxPitch *= 0.9f;
        break;
    case 2:
        mEngineSoundId = 3;
        mBaseSfxVolume *= 1.05f;
        break;
    default:
        mEngineSoundId = 0;
        break;
    }
    const float top = getTopSpeed();
    // Spreads the pitch range evenly over the speeds, so standing still gives the lowest pitch and
    // the top speed the highest. A top speed of 0 gives a flat pitch instead of a division by
    // zero.
    mPitchPerSpeed = top > 0 ? (mMaxPitch - mMinPitch) / top : 0;
    mLastEnginePitch = mMinPitch;
    mEngineGain = mBaseSfxVolume * 0.3f;
    // Without the catalogue or a working audio engine the boat races silent.
    VAAudioManager* audio = sounds ? VAAudioManager::existingManager() : nullptr;
    VASoundEngine* engine = audio ? audio->soundEngine() : nullptr;
    VASoundSource* source = engine ? engine->soundSourceForSound(mEngineSoundId, 0) : nullptr;
    if (!source)
        return;
    mEngineSound = source;
    sounds->setEngineSfx(source);
    source->setLooping(true);
    source->setPitch(mMinPitch);
    source->stop();
    source->play();
    source->setGain(mEngineGain);
}

bool Hero::nextEnginePitch(float last, float target, float low, float high, float& sent) {
    // Small changes are not sent to the audio source. Written as a negated comparison, the test
    // also rejects NaN, which fails every comparison and so never reaches the source.
    if (!(std::fabs(last - target) > kPitchStep))
        return false;
    sent = std::clamp(target, low, high);
    return true;
}

void Hero::update(float dt) {
    // The ship moves first, so the sound, angle and collision steps below work with this frame's
    // state.
    Ship::update(dt);
    RaceLayer* race = mGameRef.get();
    // Time counts only between the start and the end of the race, so waiting at the start adds
    // nothing to the first lap.
    if (race && race->isGameStarted() && !race->isRaceOver()) {
        mCurrentTimeInLap += dt;
        if (mBestStat)
            mBestStat->setTimePlayed(mBestStat->timePlayed() + dt);
        Terrain* terrain = race->terrain();
        // Rewards are switched off while the hero leads and back on from second place down. The
        // flag makes the terrain hear of a change once, not every frame, and a position below 1
        // changes nothing.
        if (mCurrentPosInRace == 1 && !mRewardsAreDisabled) {
            mRewardsAreDisabled = true;
            if (terrain)
                terrain->changeRewardsTo(true);
        } else if (mCurrentPosInRace >= 2 && mRewardsAreDisabled) {
            mRewardsAreDisabled = false;
            if (terrain)
                terrain->changeRewardsTo(false);
        }
    }
    if (mHasAutoOrientationControl && !mHasCrazyRotation)
        controlAngle();
    // The course's coins and power-ups are taken whenever the boat meets them, past the finish too.
    checkCollisions();

    const float top = mEffectiveTopSpeed;
    // The volume factor falls as the boat speeds up: 1.3 at rest, 0.85 at half the top speed and
    // 0.4 at full speed. A top speed of 0 counts as rest.
    mEngineGain = mBaseSfxVolume * (1.3f - 0.9f * (top > 0 ? mVelocity.x / top : 0));
    float target = mMinPitch + getSpeed() * mPitchPerSpeed;
    if (mIsGazButtonPressed) {
        mEngineGain += mBaseSfxVolume * 0.25f;
        // With the throttle held, the target can pass the highest pitch; nextEnginePitch clamps
        // it.
        target += 0.2f;
    }
    if (mEngineSound)
        mEngineSound->setGain(mEngineGain);
    if (float sent = 0; nextEnginePitch(mLastEnginePitch, target, mMinPitch, mMaxPitch, sent)) {
        // The clamped value that was sent is remembered, so the next frame is compared with what
        // the source really plays.
        mLastEnginePitch = sent;
        if (mEngineSound)
            mEngineSound->setPitch(sent);
    }
    handleCrazyRotation();
}

void Hero::incapacitated() {
    Ship::incapacitated();
    if (mEngineSound)
        mEngineSound->stop();
}

void Hero::revive() {
    Ship::revive();
    if (mEngineSound) {
        mEngineSound->play();
        mEngineSound->setGain(mEngineGain);
    }
}

void Hero::controlAngle() {
    const float degrees = getAngle() * kDegrees;
    float speed = mRotationSpeed;
    if (degrees > 5)
        speed -= 0.1f;
    else if (degrees < -5)
        speed += 0.1f;
    else
        speed *= 0.9f;
    rotateShip(speed);
}

// ---- Best times

void Hero::setupBestTime() {
    const int mode = gameMode();
    if (mode == GameSettings::kCreditsRace)
        return;
    BestTimesDictionary* times = bestTimes();
    if (!times)
        return;
    const int cls = rozaClass();
    const int type = rozaType();
    const int track = trackName();
    mBestStat = times->getBestStat(cls, type, track);
    // A boat new to this track gets an entry with time 0, so that statistics have a record to go
    // to. The lookup is repeated to fetch the entry just added.
    if (!mBestStat) {
        times->addBestTime(GameSettings::kArcade, cls, type, track, 0);
        mBestStat = times->getBestStat(cls, type, track);
    }
    // Modes not named below keep 0, which setBestTimeForNewLap reads as no best time yet.
    mBestLapAllTime = 0;
    if (mode == GameSettings::kArcade || mode == GameSettings::kArcadeAlone) {
        if (mBestStat)
            mBestLapAllTime = mBestStat->bestTimeArcade();
    } else if (mode == GameSettings::kCareerEvent || mode == GameSettings::kTraining) {
        mBestLapAllTime = times->bestLapAllTimeFor(cls, track);
    }
    // A record that could not be read, or holds no time, counts as none.
    if (!std::isfinite(mBestLapAllTime) || mBestLapAllTime > kMaxStoredBest) {
        if (!std::isfinite(mBestLapAllTime))
            Log::warning("race: the best time of track %d cannot be read; it counts as none", track);
        mBestLapAllTime = -1;
    }
}

// Judges the lap just driven against this race's best and the all-time best; a best of 0 or less
// means none. With bests of 40 and 38, a lap of 39 improves the race's best alone, so only the
// first flag is set and the ghost is not kept. While best times are disabled both flags stay
// false, though the lap is still recorded as the last one and shown.
void Hero::setBestTimeForNewLap() {
    const float t = mCurrentTimeInLap;
    mLastLapWasBestForRace = false;
    mLastLapWasBestAllTime = false;
    if (!mIsBestTimeDisabled) {
        if (mBestLap <= 0 || (t > 0 && t < mBestLap)) {
            mBestLap = t;
            mLastLapWasBestForRace = true;
        }
        if (mBestLapAllTime <= 0 || (t > 0 && t < mBestLapAllTime)) {
            mBestLapAllTime = t;
            mLastLapWasBestAllTime = true;
        }
    }
    mLastLap = t;
    if (const RaceLayer* race = mGameRef.get())
        if (RaceHud* hud = race->raceHud())
            hud->showLastLap(t, mIsBestTimeDisabled);
    if (!mIsBestTimeDisabled)
        saveBestTime();
}

void Hero::saveBestTime() {
    const int mode = gameMode();
    if (!savesBestTimes(mode))
        return;
    // Passes on the last lap whether or not it was a best.
    if (BestTimesDictionary* times = bestTimes())
        times->addBestTime(mode, rozaClass(), rozaType(), trackName(), mLastLap);
}

void Hero::disableBestTime() {
    mIsBestTimeDisabled = true;
    const RaceLayer* race = mGameRef.get();
    // In a demolition event the times stop counting too, but the display keeps its normal look.
    if (race && race->currentEventType() != Event::kDemolitionType)
        if (RaceHud* hud = race->raceHud())
            hud->setBestTimeDisabledLook(true);
}

void Hero::enableBestTime() {
    mIsBestTimeDisabled = false;
    if (const RaceLayer* race = mGameRef.get())
        if (RaceHud* hud = race->raceHud())
            hud->setBestTimeDisabledLook(false);
}

// ---- Laps and the race's end

void Hero::performActionsEndOfLap(int refill) {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(15, false);
    // Comes first because the steps below read its result: handleGhostAtEndLap keeps the
    // recording, and training submits to the leaderboards, only if this lap was an all-time best.
    setBestTimeForNewLap();
    Ship::performActionsEndOfLap(refill);
    handleGhostAtEndLap();
    // Allowed again only after the finished lap was judged, or a boosted lap would count. A
    // booster still running leaves times disabled into the next lap.
    if (mSpeedBoosterTimer <= 0)
        enableBestTime();
    if (gameMode() == GameSettings::kTraining && mLastLapWasBestAllTime)
        submitTrackLeaderboards();
    if (GlobalDataManager* data = GlobalDataManager::existingInstance())
        data->ingameSave();
}

void Hero::performActionsEndOfRace() {
    const int mode = gameMode();
    // A career race that ends with the boat incapacitated has no finished lap to judge.
    if (!(mode == GameSettings::kCareerEvent && mIsIncapacited))
        setBestTimeForNewLap();
    if (mode != GameSettings::kLicenseTest)
        resetLap();
    handleGhostAtEndLap();
    const RaceLayer* race = mGameRef.get();
    // Set only for a career event of a type other than ceasefire in which the hero never fired.
    if (mode == GameSettings::kCareerEvent && race && race->currentEventType() != Event::kCeasefireType &&
        !mHasFired)
        mHasNotFiredInARaceWithGuns = true;
}

// ---- Statistics and leaderboards

void Hero::setKillCount(int count) {
    Ship::setKillCount(count);
    // The lasting record grows by one for each call, whatever the count passed in, so this has to
    // be called once per kill. Crashes below work the same way.
    if (mBestStat)
        mBestStat->setKill(mBestStat->kill() + 1);
}

void Hero::setCrashCount(int count) {
    Ship::setCrashCount(count);
    if (mBestStat)
        mBestStat->setCrash(mBestStat->crash() + 1);
}

void Hero::setEndGameStatsFor(int position) {
    if (!mBestStat)
        return;
    mBestStat->setNbRace(mBestStat->nbRace() + 1);
    // The tallies overlap: a win adds a race, a podium and a victory, third place a race and a
    // podium, and fourth place just a race.
    if (position >= 1 && position <= 3)
        mBestStat->setNbPodium(mBestStat->nbPodium() + 1);
    if (position == 1)
        mBestStat->setNbVictory(mBestStat->nbVictory() + 1);
}

void Hero::submitOtherLeaderboards() {
    GameKitManager::sharedInstance()->submitOtherLeaderboards();
}

void Hero::submitTrackLeaderboards() {
    if (mBestStat)
        GameKitManager::sharedInstance()->submitTrackLeaderboards(mBestStat->bestTimeTrainingOrEvent(),
                                                                  trackName());
}

// ---- The ghost

std::string Hero::licenseGhostKey(int licenseId) {
    // Reading and storing both build the key here, so a licence's ghost is found again under the
    // same profile.
    return GlobalSettings::keyForCurrentProfile("licenseGhost" + std::to_string(licenseId));
}

// Licence ghosts are kept in the defaults by licence number, career and training ghosts in the
// career data by track and category. Empty bytes stand for no ghost, which is also the answer for
// other modes or without a career.
platform::PropertyValue::Data Hero::storedGhostFor(int mode, int licenseId, int track, int category) {
    if (mode == GameSettings::kLicenseTest)
        return platform::Defaults::standard().dataForKey(licenseGhostKey(licenseId));
    if (mode == GameSettings::kCareerEvent || mode == GameSettings::kTraining) {
        GlobalDataManager* data = GlobalDataManager::existingInstance();
        const platform::PropertyValue ghost =
            data ? data->trainingGhostFor(track, category) : platform::PropertyValue();
        // Returned as a copy, since the property value that holds the bytes ends with this block.
        if (const auto* bytes = ghost.data())
            return *bytes;
    }
    return {};
}

void Hero::storeGhost(int mode, int licenseId, int track, int category,
                      const std::vector<std::uint8_t>& bytes) {
    // An empty best never replaces a stored ghost.
    if (bytes.empty())
        return;
    // The disk write joins the race's other saves on their queue, in order.
    if (mode == GameSettings::kLicenseTest) {
        // The value is set at once on the calling thread; only the synchronising is left to the
        // save queue.
        platform::Defaults::standard().set(licenseGhostKey(licenseId), platform::PropertyValue(bytes));
        SaveQueue::sharedInstance()->submit("ghost", [] {
            // Under the career's lock, so that no save point is half written by this synchronise.
            std::lock_guard lock(GlobalDataManager::careerLock());
            return CloudUserDefaults::synchronize();
        });
    } else if (mode == GameSettings::kCareerEvent || mode == GameSettings::kTraining) {
        // The training ghosts live in the career: without one loaded there is nowhere to keep it, and the
        // save says so.
        if (GlobalDataManager* data = GlobalDataManager::existingInstance())
            data->saveTrainingGhostFor(track, category, bytes);
        SaveQueue::sharedInstance()->submit("ghost", [] {
            return SaveQueue::careerSave([](GlobalDataManager& data) {
                // The ghost is saved before the synchronise. The synchronise stands first in the
                // condition below so that it runs even if that save failed, while the task still
                // reports the failure.
                const bool saved = data.ghostSave();
                return CloudUserDefaults::synchronize() && saved;
            });
        });
    }
}

void Hero::prepareGhost(bool play) {
    RaceLayer* race = mGameRef.get();
    // These four name the place where the ghost is stored. They are kept because the save may run
    // from the destructor, and they make it write to the same place this ghost was read from.
    mCachedGameMode = gameMode();
    mCachedTrackName = trackName();
    mCachedLicenseId = race ? race->currentLicenseId() : -1;
    mCachedCategory = LicenseBundle::licenseEquivalentTo(rozaClass());
    // The old ghost is a node in the scene, so it has to be taken out before its reference is
    // dropped.
    if (mGhostSprite) {
        mGhostSprite->removeFromParentAndCleanup(true);
        mGhostSprite = nullptr;
    }
    Roza* roza = mTmxRoza.get();
    const platform::PropertyValue::Data stored =
        storedGhostFor(mCachedGameMode, mCachedLicenseId, mCachedTrackName, mCachedCategory);
    if (!stored.empty()) {
        std::string why;
        mGhostSprite = GhostSprite::ghostWithGhostData(stored, roza, &why);
        // The stored value stays as it is until a new best replaces it.
        if (!mGhostSprite)
            Log::warning("race: the stored ghost of mode %d is no ghost (%s); the race runs without it",
                         mCachedGameMode, why.c_str());
    }
    // Reached with nothing stored as well as after a refused ghost; either way the hero gets an
    // empty ghost that can record.
    if (!mGhostSprite)
        mGhostSprite = GhostSprite::ghostWithRoza(roza);
    if (!mGhostSprite)
        return;
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();
    const bool tall = GlobalSettings::sharedInstance()->isOnRetina4();
    mGhostSprite->setPosition(tablet ? CGPoint{-426.66f, -480}
                              : tall ? CGPoint{-236.66f, -200}
                                     : CGPoint{-200, -200});
    if (race)
        race->addGameObject(mGhostSprite.get(), -2);
    mGhostSprite->startRecording();
    // Recording happens in either case. Playback also needs a best ghost, so with nothing stored
    // startPlaying leaves it off until a lap is kept.
    if (play) {
        mIsPlayingGhostEnabled = true;
        mGhostSprite->startPlaying();
    }
}

void Hero::startRace() {
    if (!mGhostSprite)
        return;
    mGhostSprite->startRecording();
    // prepareGhost may already have started playback, so it is rewound to the first sample for the
    // real start.
    if (mIsPlayingGhostEnabled)
        mGhostSprite->startPlaying();
}

void Hero::handleGhostAtEndLap() {
    const int mode = gameMode();
    // Other modes, licence tests among them, do not keep a ghost lap by lap here.
    if (!mGhostSprite || (mode != GameSettings::kCareerEvent && mode != GameSettings::kTraining))
        return;
    if (mLastLapWasBestAllTime) {
        // The copy has to be made before recording restarts below, because startRecording clears
        // the samples of the lap just finished.
        saveGhostToBest();
        mHasToSaveGhost = true;
    }
    // Stopping first sets the save index back to 0, so the new lap's first frame writes a header
    // again.
    mGhostSprite->resetPlayingAndRecording();
    mGhostSprite->startRecording();
    if (mIsPlayingGhostEnabled) {
        // Playback starts over with every lap, and shows the new best if the recording was just
        // kept.
        mGhostSprite->startPlaying();
        mGhostSprite->setVisible(true);
    }
}

void Hero::saveGhostToBest() {
    if (mGhostSprite)
        mGhostSprite->copySavedGhostToBest();
}

void Hero::saveGhost() {
    if (!mHasToSaveGhost || !mGhostSprite)
        return;
    // Archived on the calling thread, which waits for it. If that fails, the mark stays set, so
    // the destructor tries once more.
    const std::optional<std::vector<std::uint8_t>> bytes = mGhostSprite->zipGhostData();
    if (!bytes)
        return;
    storeGhost(mCachedGameMode, mCachedLicenseId, mCachedTrackName, mCachedCategory, *bytes);
    mHasToSaveGhost = false;
}

void Hero::threadedSaveGhost() {
    if (!mGhostSprite)
        return;
    // Cleared before the work begins, so the destructor does not archive the same best a second
    // time. A failed archive is therefore not tried again.
    mHasToSaveGhost = false;
    // Copied into locals because the completion can run after this hero is gone; the lambdas carry
    // the values with them.
    const int mode = mCachedGameMode, licenseId = mCachedLicenseId, track = mCachedTrackName,
              category = mCachedCategory;
    // Archived on the ghost's queue; the store runs on the main thread, which alone reads the stores.
    mGhostSprite->zippedGhostData([=](std::optional<std::vector<std::uint8_t>> bytes) {
        if (!bytes || bytes->empty())
            return;
        platform::DispatchQueue::main().async(
            [=, bytes = std::move(*bytes)] { storeGhost(mode, licenseId, track, category, bytes); });
    });
}

void Hero::stopGhost() {
    if (!mGhostSprite)
        return;
    mGhostSprite->stopPlaying();
    mGhostSprite->stopRecording();
}

bool Hero::hasGhost() const {
    return mGhostSprite && mGhostSprite->hasGhost();
}
