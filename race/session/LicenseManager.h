#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <vector>

class GameObject;
class License;
class RaceLayer;

// The referee of a licence test: every frame it judges the player's boat against the licence's rule (stop
// after a distance, a flip, staying on the water, one lap, the targets, no damage, the duel), all within the
// bronze time, and answers whether the test goes on, is passed or is failed. The race acts on the verdict.
//
// The rule itself is `judge`, over a snapshot of what it reads (`Probe`), so that every licence type can be
// checked as a table without a race; `checkWinningConditions` takes the snapshot of the race and judges it.
class LicenseManager : public Ref {
public:
    // Verdicts.
    static constexpr int kRunning = 0;
    static constexpr int kPassed = 1;
    static constexpr int kFailed = 2;
    static constexpr float kDegrees = 57.29578f;
    // A figure needs more than this many degrees turned in the air, landed within kLandingLimit of flat.
    static constexpr float kFigureAngle = 200;
    static constexpr float kLandingLimit = 60;
    // A sticky test allows this long out of the water at once.
    static constexpr float kStickyAirTime = 0.5f;
    // A target this close ahead of the boat (phone points) counts as passed.
    static constexpr float kTargetReach = 20;
    // The duel whose player must take no damage.
    static constexpr int kNoDamageDuelId = 12;

    struct TargetState {
        float x = 0;
        bool incapacitated = false;
    };
    // What the referee reads of the race in one frame.
    struct Probe {
        float x = 0;
        float speed = 0;
        bool inWater = true;
        float rotationSpeed = 0;
        // The boat's angle in radians.
        float angle = 0;
        int currentLap = 0;
        float damageReceived = 0;
        bool opponentsIncapacitated = true;
        const std::vector<TargetState>* targets = nullptr;
    };

    LicenseManager();
    ~LicenseManager() override;

    // Keeps both; for a target test, the race's targets (its objects of type 4) in their order. `race` may
    // be null: the referee then only judges the snapshots it is given.
    [[nodiscard]] bool initWithLicense(License* license, RaceLayer* race);
    void reset();
    // The verdict of the race's frame at lap time t.
    int checkWinningConditions(float t, float dt);
    // The verdict of a snapshot; it keeps the state the rules need from frame to frame.
    int judge(const Probe& probe, float t, float dt);
    // Keeps the lap time as the licence's best time, and stores it, when it beats the best (or there is
    // none); whether it did.
    bool updateLicenseData(float timeInLap);

    License* license() const { return mLicense.get(); }
    float figureAngle() const { return mFigureAngle; }
    bool hasLeftWater() const { return mHasLeftWater; }
    bool hasMetConditions() const { return mHasMetConditions; }
    float licenseTestTimer() const { return mLicenseTestTimer; }
    std::size_t targetCount() const { return mLicenseTargetList.size(); }

private:
    RefPtr<License> mLicense;
    float mFigureAngle = 0;
    bool mHasLeftWater = false;
    bool mHasMetConditions = false;
    float mLicenseTestTimer = 0;
    WeakRef<RaceLayer> mGameRef;
    std::vector<RefPtr<GameObject>> mLicenseTargetList;
    // The targets' snapshot, refilled every frame in place.
    std::vector<TargetState> mTargetStates;
    float mReachScale = 1;
};
