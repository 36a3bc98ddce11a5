#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <string>
#include <vector>

class LicenseBundle;
class RozaStats;
class TargetStats;

// One racing-licence test, built from its id 0-21: its type, track, boats, the three medal times, the course
// distances that end it, its targets or duel opponent and its texts, with the player's best time and the
// test's lock. Twenty tests make the four licence categories (LicenseBundle); the two figure tests, ids 1
// and 8, belong to none.
//
// The best time lives in the profile's save data under the test's English name ("Braking 1"), rounded down
// to hundredths; a stored time that earns no medal, or that is no finite number, reads as no time (-1). The
// lock is never stored: the first test of each category starts open and the licence menu opens the others.
//
// Distances and target positions are in points, doubled on a tablet. The mutating operations take the career
// lock (GlobalDataManager::careerLock), since the race's end-of-race queue reaches them too.
class License : public Ref {
public:
    static constexpr int kLicenseCount = 22;
    // Test types; 6 is used by no test.
    enum Type { Braking = 0, Figure = 1, Sticky = 2, BestLap = 3, Target = 4, Obstacle = 5, Duel = 7 };
    static constexpr const char* kTargetTmx = "target1.tmx";
    static constexpr float kTargetHp = 0.9f;

    // The category's five tests in bundle order; empty outside 0-3.
    static std::vector<RefPtr<License>> createBundleForCategory(int category);
    // The ids of the category's tests in bundle order; empty outside 0-3.
    static std::vector<int> licenseIdsForCategory(int category);

    // floorf(t x 100) / 100, in single precision as the medal limits are.
    static float roundTime(float time);
    // "large_gold_trophy.png", "large_silver_trophy.png", "large_bronze_trophy.png" for 3, 2, 1; nothing
    // else.
    static std::optional<std::string> getTrophyImageFor(int trophy);
    // The localised "gold", "silver" or "bronze" for 3, 2, 1; nothing else.
    static std::optional<std::string> getTrophyNameFor(int trophy);

    License();
    ~License() override;

    // Fills the test from the table (an id outside 0-21 gives the placeholder test "Padadou" with no boat),
    // builds its boats and targets, then loads its best time.
    [[nodiscard]] bool initWithName(int licenseId);

    void setBundle(LicenseBundle* bundle);

    // The boat the test is driven with now; null for a test without boats.
    RozaStats* getCurrentRoza() const;
    // The next boat of the list, the first after the last; nothing for a test without boats.
    void switchToNxtRoza();

    // The medal a time earns: the time cut to hundredths against the gold, silver and bronze limits (a
    // limit earns its medal); 0 for a time not above 0.
    int getTrophyForTime(float time) const;
    // The medal of the best time.
    int getTrophy() const;
    std::optional<std::string> getTrophyImage() const;

    // Takes the time cut to hundredths when that is above 0, without comparing it with the best time: the
    // referee calls it only with a better time. Stores nothing (save does).
    void setBestTime(float time);
    // Opens the test; nothing is stored.
    void unlock();
    // Reads the best time.
    void load();
    // Stores the best time under the English name.
    void save() const;

    // Debug menu: no best time, locked unless it is the first test of its category; saved.
    void lockForDebug();
    // Debug menu: a test without a medal time gets the bronze time; a medal time is kept, never lowered to
    // bronze. The test opens; saved.
    void unlockForDebug();

    const std::string& name() const { return mName; }
    const std::string& nonLocalizedName() const { return mNonLocalizedNameWhichIsAlsoTheKey; }
    // The card's text, which is also how the licence describes itself inside lists and logs.
    std::string description() const override { return mDescription; }
    const std::string& tip() const { return mTip; }
    float timeBest() const;
    bool isLocked() const;
    float timeBronze() const { return mTimeForBronze; }
    float timeSilver() const { return mTimeForSilver; }
    float timeGold() const { return mTimeForGold; }
    float finalDistance() const { return mFinalDistance; }
    float minimalDistance() const { return mMinimalDistance; }
    int trackName() const { return mTrackName; }
    int licenseType() const { return mLicenseType; }
    int licenseId() const { return mLicenseId; }
    LicenseBundle* licenseBundle() const { return mLicenseBundleRef.get(); }
    const std::vector<RefPtr<RozaStats>>& rozaList() const { return mRozaList; }
    const std::vector<RefPtr<TargetStats>>& targetList() const { return mTargetList; }
    int currentRozaPos() const;
    int opponentRoza() const { return mOpponentRoza; }

private:
    // Whether the test is the first of its category's bundle.
    bool isFirstOfBundle() const;

    int mLicenseType = -1;
    int mLicenseId = 0;
    float mTimeForBronze = 0;
    float mTimeForSilver = 0;
    float mTimeForGold = 0;
    float mTimeBest = -1;
    float mFinalDistance = 0;
    float mMinimalDistance = -1;
    std::string mName;
    std::string mNonLocalizedNameWhichIsAlsoTheKey;
    std::string mDescription;
    std::string mTip;
    int mTrackName = 0;
    bool mIsLocked = true;
    std::vector<RefPtr<RozaStats>> mRozaList;
    int mCurrentRozaPos = 0;
    WeakRef<LicenseBundle> mLicenseBundleRef;
    int mOpponentRoza = 0;
    std::vector<RefPtr<TargetStats>> mTargetList;
};
