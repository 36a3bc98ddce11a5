/*
 * Builds a licence test from a row of a constant table and keeps its best time, its lock and the
 * boat in use. initWithName copies the row, creates the boats and targets and ends with load,
 * which accepts the stored time only if it earns a medal. The medal itself is not kept: it is
 * worked out from the best time and the three limits whenever it is asked for. setBestTime and
 * unlock change memory only, and save writes the time. Several methods hold the career lock while
 * calling others that take it again, so that lock has to be re-entrant.
 */
#include "career/License.h"

#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "career/RozaStats.h"
#include "career/TargetStats.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {

// The gun entry of a test whose boats keep their type's weapons.
constexpr int kNoGunEntry = -2;

// One test: English name, type, track, boats (-1 ends the list), bronze / silver / gold times, final
// distance and stop-zone start on a phone (-1: none), the primary gun, the duel opponent's boat, target x
// on a phone (0 ends the list), description and tip.
struct LicenseRow {
    // Also the key the best time is saved under, so renaming a test would cut players off from
    // their stored time.
    const char* name;
    // A License::Type value held as a plain number, so 0 is Braking and 7 is Duel.
    int type;
    int track;
    // Figure 2 fills all three places and has no end mark, so a reader must stop at the array's
    // size as well as at -1.
    std::array<int, 3> boats;
    float bronze;
    float silver;
    float gold;
    float finalDistance;
    float minimalDistance;
    int primaryGun;
    int opponentRoza;
    std::array<float, 4> targets;
    const char* description;
    const char* tip;
};

// The texts are handed to the localisation as keys, line breaks and spelling included, so changing
// one character here changes the key that is looked up.
constexpr const char* kTestD1 = "Stop the boat in the specified\nzone under the time limit.";
constexpr const char* kTestD2 = "Beat the clock and stick to the\nwaves!";
constexpr const char* kTestD3 = "Avoid all obstacles under the\ntime limit.";
constexpr const char* kTestD4 = "Beat the clock and avoid the\nrock!";
constexpr const char* kTestD5 = "Beat the clock and destroy the\n3 targets!";
constexpr const char* kTestD6 = "Destroy that boat and finish\nin time!";
constexpr const char* kTestD7 = "Complete a lap under the time\nlimit.";
constexpr const char* kTestD8 = "Beat the clock and destroy the\n4 targets!";
constexpr const char* kTestD9 = "Destroy the opponent without\ntaking damage.";
constexpr const char* kTestD10 = "Destroy the opponents before\nthey destroys you.";
constexpr const char* kTestD11 = "Complete 1 backflip while in the\nair.";
constexpr const char* kTestD12 = "Perform 2 frontflips and 2\nbackflips.";

constexpr const char* kTestT1 = "Press the right side of the\nscreen to accelerate And\nRelease it to brake.";
constexpr const char* kTestT2 = "Brake before a wave to stick\nto it.";
constexpr const char* kTestT3 = "Release the throttle while in\nthe air to fall faster.";
constexpr const char* kTestT4 = "The fire button is on the left\nside of the screen.";
constexpr const char* kTestT5 = "Slow down behind your opponent\nto blast him to pieces.";
constexpr const char* kTestT6 = "Find the right spot to brake\nbefore a wave and stick to it.";
constexpr const char* kTestT7 = "Learning a track helps to\nremember when to brake.";
constexpr const char* kTestT8 = "Activate the second weapon\nwith the top left button.";
constexpr const char* kTestT9 = "Activate the shield with\nthe top left button.";
constexpr const char* kTestT10 = "Tilt your device to control your\nboat orientation.";

// clang-format off
constexpr LicenseRow kLicenses[License::kLicenseCount] = {
    /*  0 */ {"Braking 1", 0, 17, {0, -1, -1}, 7.7f, 7.3f, 7.1f, 2600, 2200, kNoGunEntry, 0, {}, kTestD1, kTestT1},
    /*  1 */ {"Figure 1", 1, 18, {36, -1, -1}, 15, 14, 12, 4000, -1, kNoGunEntry, 0, {}, kTestD11, kTestT10},
    /*  2 */ {"Sticky 1", 2, 19, {5, -1, -1}, 12.3f, 11.3f, 11.1f, 5200, -1, kNoGunEntry, 0, {}, kTestD2, kTestT2},
    /*  3 */ {"Obstacle 2", 5, 20, {3, -1, -1}, 13.5f, 12.6f, 12.3f, 5500, -1, kNoGunEntry, 0, {}, kTestD4, kTestT3},
    /*  4 */ {"Target 1", 4, 22, {4, -1, -1}, 15, 12.5f, 12, 5000, -1, 0, 0, {1200, 1600, 3900, 0}, kTestD5, kTestT4},
    /*  5 */ {"Best lap 1", 3, 0, {13, -1, -1}, 25.5f, 24.3f, 23.8f, 0, -1, kNoGunEntry, 0, {}, kTestD7, kTestT7},
    /*  6 */ {"Duel 1", 7, 22, {7, -1, -1}, 13, 11.8f, 11.6f, 5000, -1, 7, 9, {}, kTestD6, kTestT5},
    /*  7 */ {"Braking 2", 0, 17, {17, -1, -1}, 8.4f, 8, 7.9f, 3625, 3325, kNoGunEntry, 0, {}, kTestD1, kTestT1},
    /*  8 */ {"Figure 2", 1, 17, {36, 5, 24}, 14, 13, 12, 0, -1, kNoGunEntry, 0, {}, kTestD12, kTestT10},
    /*  9 */ {"Sticky 2", 2, 2, {10, -1, -1}, 15.2f, 14.2f, 13.8f, 7000, -1, kNoGunEntry, 0, {}, kTestD2, kTestT6},
    /* 10 */ {"Obstacle 3", 5, 21, {11, -1, -1}, 14.4f, 13.8f, 13.6f, 6500, -1, kNoGunEntry, 0, {}, kTestD3, kTestT3},
    /* 11 */ {"Target 2", 4, 6, {27, -1, -1}, 18, 14.2f, 13.6f, 6400, -1, 0, 0, {800, 1400, 3500, 6200}, kTestD8, kTestT8},
    /* 12 */ {"Duel 2", 7, 10, {24, -1, -1}, 18, 16.5f, 16, 8000, -1, kNoGunEntry, 22, {}, kTestD9, kTestT9},
    /* 13 */ {"Duel 3", 7, 13, {37, -1, -1}, 30, 26.5f, 25, 13700, -1, kNoGunEntry, 34, {}, kTestD10, kTestT8},
    /* 14 */ {"Obstacle 4", 5, 11, {21, -1, -1}, 12.8f, 12.3f, 12, 13500, -1, kNoGunEntry, 0, {}, kTestD3, kTestT3},
    /* 15 */ {"Sticky 3", 2, 5, {22, -1, -1}, 14.2f, 13.6f, 13.4f, 7000, -1, kNoGunEntry, 0, {}, kTestD2, kTestT6},
    /* 16 */ {"Best lap 2", 3, 7, {28, -1, -1}, 35, 33.7f, 33.3f, 0, -1, kNoGunEntry, 0, {}, kTestD7, kTestT7},
    /* 17 */ {"Obstacle 1", 5, 10, {11, -1, -1}, 9.5f, 9.05f, 8.85f, 13500, -1, kNoGunEntry, 0, {}, kTestD3, kTestT3},
    /* 18 */ {"Braking 3", 0, 14, {51, -1, -1}, 8, 7.5f, 7.4f, 3550, 3325, kNoGunEntry, 0, {}, kTestD1, kTestT1},
    /* 19 */ {"Sticky 4", 2, 15, {39, -1, -1}, 13.2f, 12.9f, 12.7f, 16000, -1, kNoGunEntry, 0, {}, kTestD2, kTestT6},
    /* 20 */ {"Obstacle 5", 5, 12, {33, -1, -1}, 11.2f, 10.65f, 10.45f, 16000, -1, kNoGunEntry, 0, {}, kTestD3, kTestT3},
    /* 21 */ {"Best lap 3", 3, 8, {40, -1, -1}, 30.9f, 30.2f, 29.9f, 0, -1, kNoGunEntry, 0, {}, kTestD7, kTestT7},
};
// clang-format on

// The tests of each category, in bundle order.
constexpr int kBundleOrder[4][5] = {
    {0, 2, 17, 3, 4}, {7, 6, 10, 9, 5}, {14, 11, 12, 15, 16}, {18, 19, 20, 13, 21}};

// Target heights on a phone.
constexpr float kTargetY = 15;

bool onTablet() {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
}

std::string localized(const char* key) {
    return platform::Localization::localized(key);
}

} // namespace

std::vector<int> License::licenseIdsForCategory(int category) {
    // Checked before the table is indexed; createBundleForCategory relies on the empty answer to
    // return an empty bundle.
    if (category < 0 || category >= 4)
        return {};
    return std::vector<int>(std::begin(kBundleOrder[category]), std::end(kBundleOrder[category]));
}

std::vector<RefPtr<License>> License::createBundleForCategory(int category) {
    std::vector<RefPtr<License>> licenses;
    for (int id : licenseIdsForCategory(category)) {
        // Each call makes new tests that load their own best time, so two bundles of one category
        // share only what is saved. A time set in one does not show in the other until it is saved
        // and loaded again.
        const RefPtr<License> license = RefPtr<License>::make();
        if (license->initWithName(id))
            licenses.push_back(license);
    }
    return licenses;
}

float License::roundTime(float time) {
    // Cuts down, never to the nearest: 7.309 becomes 730.9, then 730, then 7.3. The division
    // yields the same single-precision value as the literal 7.3f in the table, so a time cut to a
    // limit compares equal to it.
    return std::floor(time * 100.0f) / 100.0f;
}

std::optional<std::string> License::getTrophyImageFor(int trophy) {
    switch (trophy) {
    case 3:
        return "large_gold_trophy.png";
    case 2:
        return "large_silver_trophy.png";
    case 1:
        return "large_bronze_trophy.png";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> License::getTrophyNameFor(int trophy) {
    switch (trophy) {
    case 3:
        return localized("gold");
    case 2:
        return localized("silver");
    case 1:
        return localized("bronze");
    default:
        return std::nullopt;
    }
}

License::License() = default;
License::~License() = default;

bool License::initWithName(int licenseId) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Clears what an earlier call may have left. The lists are only appended to below, so a second
    // call would otherwise add to the old boats and targets, and the minimal distance is written
    // only for rows that have one.
    mTimeBest = -1;
    mMinimalDistance = -1;
    mCurrentRozaPos = 0;
    mRozaList.clear();
    mTargetList.clear();
    mIsLocked = true;
    mLicenseId = licenseId;

    // An unknown id still succeeds, giving a closed test of type -1 without boats or targets. Its
    // limits keep the falling order that getTrophyForTime expects, and its key is set before load
    // reads it.
    if (licenseId < 0 || licenseId >= kLicenseCount) {
        mLicenseType = -1;
        mTimeForBronze = 5.0f;
        mTimeForSilver = 2.0f;
        mTimeForGold = 1.0f;
        mNonLocalizedNameWhichIsAlsoTheKey = "Padadou";
        mName = localized("Padadou");
        mDescription = localized("Ohlaou");
        mTip = localized("my wise tip");
        mTrackName = 0;
        load();
        return true;
    }

    const LicenseRow& row = kLicenses[licenseId];
    // Applied once, while the test is built: Braking 1 ends at 2600 with its zone from 2200 on a
    // phone, and at 5200 with its zone from 4400 on a tablet.
    const float scale = onTablet() ? 2.0f : 1.0f;
    mLicenseType = row.type;
    mNonLocalizedNameWhichIsAlsoTheKey = row.name;
    mName = localized(row.name);
    mDescription = localized(row.description);
    mTip = localized(row.tip);
    mTimeForBronze = row.bronze;
    mTimeForSilver = row.silver;
    mTimeForGold = row.gold;
    mTrackName = row.track;
    mFinalDistance = row.finalDistance * scale;
    // The -1 for "none" must not be scaled, or a tablet would hold -2; the reset above has already
    // set it.
    if (row.minimalDistance >= 0)
        mMinimalDistance = row.minimalDistance * scale;
    // These four ids are the first entries of the kBundleOrder rows, so a new first test there
    // needs a change here too. isFirstOfBundle cannot decide it, because createBundleForCategory
    // initialises a test before any bundle has taken it.
    mIsLocked = !(licenseId == 0 || licenseId == 7 || licenseId == 14 || licenseId == 18);

    // The boats are held here; a pool of its own lets the builder's autoreleased references go at once, on
    // whatever thread the career loads.
    AutoreleasePool pool;
    for (int type : row.boats) {
        if (type < 0)
            break;
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        // Entry 0 is a real value, used by both target tests, so the mark for keeping the boat's
        // own weapons has to differ from it.
        if (row.primaryGun != kNoGunEntry)
            boat->equipWeaponOfType(row.primaryGun, -1);
        mRozaList.emplace_back(boat);
    }
    mOpponentRoza = row.opponentRoza;
    for (float x : row.targets) {
        // Unset places are zero, so {} gives no targets and Target 1 gives three. Target 2 fills
        // all four and ends with the array. A target at x 0 cannot be expressed. On a tablet the
        // first target of Target 1 stands at 2400, 30.
        if (x <= 0)
            break;
        const RefPtr<TargetStats> target = RefPtr<TargetStats>::make();
        if (target->initWith({x * scale, kTargetY * scale}, kTargetTmx, kTargetHp))
            mTargetList.push_back(target);
    }
    // Has to come after the key and the three limits are set: load looks the time up by the key
    // and judges it by the limits. With limits still at 0 it would turn down every stored time.
    load();
    return true;
}

void License::setBundle(LicenseBundle* bundle) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The reference back is weak because the bundle holds counted references to its tests; a
    // counted one here would close a cycle and neither side would be freed.
    mLicenseBundleRef = bundle;
}

RozaStats* License::getCurrentRoza() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // With an empty list position 0 already fails this check, which is how a test without boats
    // gives null.
    if (mCurrentRozaPos < 0 || std::size_t(mCurrentRozaPos) >= mRozaList.size())
        return nullptr;
    return mRozaList[std::size_t(mCurrentRozaPos)].get();
}

void License::switchToNxtRoza() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // Without this the remainder below would divide by zero.
    if (mRozaList.empty())
        return;
    // The three boats of Figure 2 go 0, 1, 2 and back to 0; a single boat stays at 0.
    mCurrentRozaPos = int((std::size_t(mCurrentRozaPos) + 1) % mRozaList.size());
}

int License::currentRozaPos() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentRozaPos;
}

int License::getTrophyForTime(float time) const {
    const float rounded = roundTime(time);
    // Negated so that NaN ends here too, since comparing it with anything is false. So do the -1
    // for "no time" and times under a hundredth, such as 0.004, which is cut to 0.
    if (!(rounded > 0))
        return 0;
    // The smallest limit is tested first, because a gold time lies under the other two as well and
    // the reverse order would call it bronze. In Braking 1, 7.309 is cut to 7.3, misses gold at
    // 7.1 and meets silver at 7.3, so the answer is 2.
    if (rounded <= mTimeForGold)
        return 3;
    if (rounded <= mTimeForSilver)
        return 2;
    if (rounded <= mTimeForBronze)
        return 1;
    return 0;
}

int License::getTrophy() const {
    return getTrophyForTime(timeBest());
}

std::optional<std::string> License::getTrophyImage() const {
    return getTrophyImageFor(getTrophy());
}

float License::timeBest() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mTimeBest;
}

bool License::isLocked() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mIsLocked;
}

void License::setBestTime(float time) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const float rounded = roundTime(time);
    // Zero, negative and NaN times fail the first test, while infinity passes it and needs the
    // second. A refused time leaves the former best time in place.
    if (rounded > 0 && std::isfinite(rounded))
        mTimeBest = rounded;
}

void License::unlock() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mIsLocked = false;
}

void License::load() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const platform::PropertyValue stored =
        CloudUserDefaults::objectForKey(mNonLocalizedNameWhichIsAlsoTheKey);
    // Reset before any check, so each early return leaves "no time" even if the test held one
    // before the call.
    mTimeBest = -1;
    if (stored.isNull())
        return;
    const double time = stored.toDouble();
    // A value of another kind, or one that is no finite number, would compare as neither "none" nor "too
    // slow" and keep a medal it never earned.
    if (!stored.isNumber() || !std::isfinite(time)) {
        platform::Log::warning("licence \"%s\": the stored best time (%s) is no number; read as no time",
                               mNonLocalizedNameWhichIsAlsoTheKey.c_str(),
                               platform::PropertyValue::typeName(stored.type()));
        return;
    }
    // Read with the rule that gives the medal: a time that rounds to no hundredth, or beyond bronze, is no
    // best time, so a loaded best time always carries a medal.
    const float best = static_cast<float>(time);
    // In Braking 1 a stored 7.5 earns bronze and is kept, while 8.1 lies beyond the 7.7 limit and
    // leaves -1.
    if (getTrophyForTime(best) > 0)
        mTimeBest = best;
}

void License::save() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // A test without a time writes -1, which load refuses because it earns no medal, so it comes
    // back as no time.
    CloudUserDefaults::setFloat(mTimeBest, mNonLocalizedNameWhichIsAlsoTheKey);
}

bool License::isFirstOfBundle() const {
    const LicenseBundle* bundle = mLicenseBundleRef.get();
    // Compares the object, not the id: a second License built from the same id is not the first of
    // this bundle. A test with no bundle is never first.
    return bundle && !bundle->licenses().empty() && bundle->licenses().front().get() == this;
}

void License::lockForDebug() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mTimeBest = -1;
    // Goes by the bundle, not by the id list in initWithName, so a test outside a bundle is closed
    // even if its id starts a category.
    mIsLocked = !isFirstOfBundle();
    save();
}

void License::unlockForDebug() {
    std::lock_guard lock(GlobalDataManager::careerLock());
    // The bronze limit is itself a bronze time, as getTrophyForTime includes its limits, so each
    // test opened this way counts towards LicenseBundle::isCompleted.
    if (getTrophyForTime(mTimeBest) == 0)
        mTimeBest = mTimeForBronze;
    mIsLocked = false;
    save();
}
