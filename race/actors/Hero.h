#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/RefPtr.h"
#include "race/actors/Ship.h"

#include <cstdint>
#include <vector>

class BestStat;
class BestTimesDictionary;
class GhostSprite;
class VASoundSource;

// The player's boat: a Ship with what only the player has. Its engine loops with a pitch that follows the
// speed and a gain that follows the throttle; it levels itself in the air; it keeps the lap and best-time
// bookkeeping against the saved best times and the boat's statistics on the track; it submits the
// leaderboards; its passive systems give the coin and tool multipliers; and it switches the course's rewards
// when it takes or loses the lead.
class Hero : public Ship {
public:
    static constexpr float kMinPitch = 0.7f;
    static constexpr float kMaxPitch = 2.5f;
    // A pitch change this small or smaller is not sent to the sound.
    static constexpr float kPitchStep = 0.001f;
    // A stored best time above this is not a time.
    static constexpr float kMaxStoredBest = 999.0f;

    // Autoreleased; null (with a log line) when the record cannot be built into a boat.
    [[nodiscard]] static Hero* heroWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment);
    [[nodiscard]] bool initWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment);
    [[nodiscard]] bool initWithType(int rozaType, RaceLayer* layer, bool withEquipment, bool canRevive);
    ~Hero() override;
    void initHero();
    void createEngineSound();

    void update(float dt) override;
    // The engine falls silent while the boat is out of action and starts again when it is back.
    void incapacitated() override;
    void revive() override;
    // The race began: the ghost records, and replays the stored best when there is one to show.
    void startRace();
    void performActionsEndOfLap(int refill) override;
    void performActionsEndOfRace();
    void disableBestTime() override;
    void enableBestTime();
    void setupBestTime();
    void setBestTimeForNewLap();
    void saveBestTime();
    void setKillCount(int count) override;
    void setCrashCount(int count) override;
    void setEndGameStatsFor(int position);
    void submitOtherLeaderboards();
    void submitTrackLeaderboards();
    void controlAngle();

    // ---- The ghost

    // Builds the race's ghost from the stored best of this race's mode (a licence test's, or the training
    // ghost of the track and boat class), or an empty one; adds it to the race off screen and records.
    // `play` shows the stored best.
    void prepareGhost(bool play);
    void handleGhostAtEndLap();
    void saveGhostToBest();
    // Stores the best ghost on this thread when a new best waits to be stored.
    void saveGhost();
    // The same, archived and deflated on the ghost's queue; the store itself comes back to the main queue.
    void threadedSaveGhost();
    void stopGhost();
    bool hasGhost() const;
    GhostSprite* ghostSprite() const { return mGhostSprite.get(); }
    bool hasToSaveGhost() const { return mHasToSaveGhost; }
    bool isPlayingGhostEnabled() const { return mIsPlayingGhostEnabled; }

    // Where a race of the mode keeps its ghost, and the stored bytes there (empty when none). Licence tests
    // keep one per licence under the profile's "licenseGhost%d"; career events and training share the
    // training ghosts of (track, licence category of the boat class). Other modes keep none.
    static platform::PropertyValue::Data storedGhostFor(int mode, int licenseId, int track, int category);
    // Stores the bytes there and saves the ghosts; empty bytes are never stored over a ghost. Main thread.
    static void storeGhost(int mode, int licenseId, int track, int category,
                           const std::vector<std::uint8_t>& bytes);
    static std::string licenseGhostKey(int licenseId);

    float coinMultiplier() const;
    float toolMultiplier() const;
    bool hasNotFiredInARaceWithGuns() const override { return mHasNotFiredInARaceWithGuns; }
    bool lastLapWasBestForRace() const { return mLastLapWasBestForRace; }
    bool lastLapWasBestAllTime() const { return mLastLapWasBestAllTime; }
    float bestLap() const { return mBestLap; }
    float bestLapAllTime() const { return mBestLapAllTime; }
    float lastLap() const { return mLastLap; }
    bool hasAutoOrientation() const { return mHasAutoOrientationControl; }
    void setHasAutoOrientation(bool on) { mHasAutoOrientationControl = on; }
    bool isBestTimeDisabled() const { return mIsBestTimeDisabled; }
    void setIsBestTimeDisabled(bool disabled) { mIsBestTimeDisabled = disabled; }
    bool rewardsAreDisabled() const { return mRewardsAreDisabled; }
    BestStat* bestStat() const { return mBestStat.get(); }
    // The best times the boat reads and keeps: the save data's, unless another record is given (then
    // setupBestTime reads it again).
    void setBestTimesDic(BestTimesDictionary* times);
    float lastEnginePitch() const { return mLastEnginePitch; }
    float minPitch() const { return mMinPitch; }
    float maxPitch() const { return mMaxPitch; }
    float engineGain() const { return mEngineGain; }
    int engineSoundId() const { return mEngineSoundId; }

    // The engine's pitch step: true, with the pitch to send in `sent`, when the target moved more than
    // kPitchStep from the last pitch; the pitch sent stays within [low, high].
    static bool nextEnginePitch(float last, float target, float low, float high, float& sent);
    // A passive system's factor: 1 + value/100; 1 without the system.
    float passiveFactor(int passiveType) const;
    // A passive system's value; 0 without the system.
    float passiveValue(int passiveType) const;

private:
    BestTimesDictionary* bestTimes() const;
    int rozaClass() const;
    int rozaType() const;
    int gameMode() const;
    int trackName() const;

    RefPtr<VASoundSource> mEngineSound;
    RefPtr<BestTimesDictionary> mBestTimes;
    bool mHasAutoOrientationControl = true;
    float mLastEnginePitch = kMinPitch;
    float mPitchPerSpeed = 0;
    float mBaseSfxVolume = 1;
    float mMinPitch = kMinPitch;
    float mMaxPitch = kMaxPitch;
    float mEngineGain = 0;
    int mEngineSoundId = 0;
    float mLastLap = -1;
    float mBestLap = 0;
    float mBestLapAllTime = 0;
    RefPtr<BestStat> mBestStat;
    bool mLastLapWasBestForRace = false;
    bool mLastLapWasBestAllTime = false;
    bool mIsBestTimeDisabled = false;
    bool mRewardsAreDisabled = false;
    bool mHasNotFiredInARaceWithGuns = false;
    RefPtr<GhostSprite> mGhostSprite;
    bool mIsPlayingGhostEnabled = false;
    bool mHasToSaveGhost = false;
    int mCachedGameMode = 0;
    int mCachedTrackName = -1;
    int mCachedLicenseId = -1;
    int mCachedCategory = -1;
};
