/*
 * Drives a computer-controlled boat round the course. Setup builds the underlying Ship, lays the
 * pilot's boosts over its attributes, and initAI then scans the terrain into two parallel lists:
 * the turning points and the speed at which to reach each. While the race runs, updateAI works the
 * throttle from those lists, with random misjudgements redrawn as bumps go by, and update levels
 * the boat and decides when its guns and active system fire. initAI has to follow one of the init
 * methods, since it reads the race, the pilot and the device scale; with empty lists no bump makes
 * the boat brake.
 */
#include "race/actors/Opponent.h"

#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/PilotNpc.h"
#include "career/RozaStats.h"
#include "career/Weapon.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/RaceLayer.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

using platform::Log;
using platform::Random;

namespace {

// A zero-based place in the bump list and the speed written there as it stands, with no device
// factor applied afterwards.
struct TunedSpeed {
    int index;
    float speed;
};

// Approach speeds tuned by hand, by entry of the bump list. A tablet's list is its own (counted at twice the
// step it is filled at), so its entries and speeds (already doubled) are tuned apart from the phone's.
constexpr TunedSpeed kTrack4Phone[] = {{2, 11.5f},  {4, 10.5f},  {6, 11.5f},  {8, 11.0f},  {10, 12.0f},
                                       {14, 10.5f}, {16, 13.0f}, {18, 13.0f}, {19, 11.0f}, {27, 10.0f},
                                       {33, 9.3f},  {39, 8.5f},  {47, 14.5f}};
constexpr TunedSpeed kTrack4Tablet[] = {{1, 23.0f},  {3, 21.0f},  {5, 23.0f},  {7, 22.0f},  {9, 24.0f},
                                        {13, 21.0f}, {15, 26.0f}, {17, 26.0f}, {19, 27.0f}, {27, 20.0f},
                                        {32, 18.6f}, {39, 17.0f}, {46, 29.0f}};

// Calls `turn` with the x of every turning point of the height profile sampled every `step` points.
template <typename Turn>
void forEachTurningPoint(const RaceLayer& race, float length, float step, Turn&& turn) {
    // The direction is 1 rising, -1 falling and 0 level, and it starts level, so the first slope
    // counts as a turn. A turn is reported at the sample that reveals it: heights 0, 0, 5, 9, 4
    // report samples 2 and 4, although the peak is sample 3. A flat top gives two turns, one where
    // it begins and one where it ends.
    int direction = 0;
    float previous = race.getTerrainHeightAtX(0);
    for (float x = 0; x < length; x += step) {
        const float h = race.getTerrainHeightAtX(x);
        bool turns = false;
        if (h > previous) {
            turns = direction < 1;
            direction = 1;
        } else if (h < previous) {
            turns = direction > -1;
            direction = -1;
        } else {
            turns = direction != 0;
            direction = 0;
        }
        if (turns)
            turn(x);
        previous = h;
    }
}

// Within 0-100 the value passes unchanged; otherwise the nearer end is used and logged, so 90 with
// a boost of 15 races as 100. The text and the pilot's id serve only the log line.
float clampPercent(float value, const char* what, int pilotId) {
    if (value >= 0 && value <= 100)
        return value;
    const float kept = std::clamp(value, 0.0f, 100.0f);
    Log::warning("Opponent: pilot %d's %s %.1f is outside 0-100; %.0f is raced", pilotId, what,
                 static_cast<double>(value), static_cast<double>(kept));
    return kept;
}

} // namespace

Opponent* Opponent::opponentWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1,
                                     int gunType2, int systemType, bool canRevive) {
    auto* opponent = newAutoreleased<Opponent>();
    return opponent->initWithType(rozaType, layer, withEquipment, gunType1, gunType2, systemType, canRevive)
               ? opponent
               : nullptr;
}

Opponent* Opponent::opponentWithPilot(PilotNpc* pilot, RaceLayer* layer, bool withEquipment, bool canRevive) {
    auto* opponent = newAutoreleased<Opponent>();
    return opponent->initWithPilot(pilot, layer, withEquipment, canRevive) ? opponent : nullptr;
}

// The way in without a pilot: the caller names the guns and the system, and no boosts are applied.
bool Opponent::initWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1, int gunType2,
                            int systemType, bool canRevive) {
    if (!Ship::initWithType(rozaType, layer, withEquipment, gunType1, gunType2, systemType, canRevive,
                            kOpponent))
        return false;
    commonSetup();
    return true;
}

bool Opponent::initWithPilot(PilotNpc* pilot, RaceLayer* layer, bool withEquipment, bool canRevive) {
    if (!pilot) {
        Log::error("Opponent: no pilot to race");
        return false;
    }
    RefPtr<RozaStats> stats = RozaStats::createRozaStatsFromType(pilot->currentRozaType());
    if (!stats) {
        Log::error("Opponent: pilot %d's boat %d cannot be raced", pilot->getPilotID(),
                   pilot->currentRozaType());
        return false;
    }
    // The pilot's guns go into the boat's own record, and its gun boost onto the primary one's weapon, before
    // the guns are mounted with their values.
    if (withEquipment) {
        stats->equipWeaponOfType(pilot->primaryGunType(), pilot->secondaryGunType());
        // Only the item in slot 0 takes the gun boost, and only if it is a Weapon; the secondary
        // gun keeps its own values.
        if (EquipmentSlots* weapons = stats->getEquipmentSlots(Equipment::kWeapon))
            if (EquipmentItem* primary = weapons->getEquipmentAt(0))
                if (auto* weapon = dynamic_cast<Weapon*>(primary->equipmentRef()))
                    weapon->addBoostStats(pilot->gunAttributesBoost());
    }
    // The guns travel inside the record, so both gun types are given as -1; the system type still
    // comes straight from the pilot.
    if (!Ship::initWithRoza(stats.get(), layer, withEquipment, -1, -1, pilot->activeSystemType(), canRevive,
                            kOpponent))
        return false;
    mPilotInfos = pilot;
    setPilotInfos(pilot);
    // The boosts are added to mAttributes as the base initialization leaves them, so this has to
    // come after it.
    applyPilotBoosts(*pilot);
    commonSetup();
    return true;
}

// Boosts are added on the 0-100 scale and clamped before the conversion to physical values, so no
// boost can carry a boat beyond what 100 gives. mAttributes itself is not changed, so a second
// call would not add the boosts twice.
void Opponent::applyPilotBoosts(const PilotNpc& pilot) {
    const RozaAttributes& boost = pilot.rozaAttributesBoost();
    const int id = pilot.getPilotID();
    const float k = device();
    const float acceleration =
        clampPercent(mAttributes.acceleration + boost.acceleration, "acceleration", id);
    const float braking = clampPercent(mAttributes.braking + boost.braking, "braking", id);
    const float downforce = clampPercent(mAttributes.downforce + boost.downforce, "downforce", id);
    const float topSpeed = clampPercent(mAttributes.topSpeed + boost.topSpeed, "top speed", id);
    const float armor = clampPercent(mAttributes.armor + boost.armor, "armour", id);
    mEffectiveAcceleration = Roza::convertAccelToPhys(acceleration) * k;
    mEffectiveBraking = Roza::convertBrakingToPhys(braking) * k;
    mEffectiveDownforce = Roza::convertDiveForceToPhys(downforce) * k;
    // The one downforce attribute feeds two forces, each through its own conversion.
    mEffectiveStickforce = Roza::convertDownForceToPhys(downforce) * k;
    mEffectiveTopSpeed = Roza::convertTopSpeedToPhys(topSpeed) * k;
    // The root makes the first points of armour count most: 0 gives 1, 25 gives 0.575 and 100
    // gives 0.15. The clamp above keeps its argument from being negative.
    mEffectiveArmorResistance = 1 - 0.085f * std::sqrt(armor);
}

void Opponent::commonSetup() {
    mType = kOpponent;
    mHittableByProj = true;
    initCollisionArray();
    // How far beyond the finish the boat may go before raceOverAndShouldStop holds. The random
    // part spreads the boats' stopping places; only the base grows with the device.
    mOppoEndPos = kEndPosBase * device() + static_cast<float>(Random::rand() % kEndPosSpread);
}

// ---- Driving parameters and the course scan

void Opponent::initAI(int mistakeProb) {
    // The random part comes in tenths: a remainder of 37 gives a height target of 31.7.
    mAIHeightTarget = 28 + static_cast<float>(Random::rand() % 150) / 10;
    mAIHeightVar = 0;
    mAISpeedTarget = 12 + static_cast<float>(Random::rand() % 15) / 10;
    mAISpeedVar = 0;
    mAILookAheadDist = 11;
    mSpeedOffset = 0;
    mAIVarianceByTrack = 6.0f;
    const PilotNpc* pilot = mPilotInfos.get();
    // The pilot's id is wanted only for a warning; a boat without a pilot is logged as -1.
    mAIMistakeProb = clampPercent(static_cast<float>(mistakeProb), "mistake probability",
                                  pilot ? pilot->getPilotID() : -1);
    mAICurrentHeightTarget = mAIHeightTarget;
    mAICurrentSpeedTarget = mAISpeedTarget;
    loadBumps();
    setSpeedVarianceByTrack();
    const RaceLayer* race = gameRef();
    // Without a race the category is -1, which falls to the default shift of 0.
    mAIShift = aiShiftForCategory(race ? race->getCurrentCategory() : -1);
}

// The shift is added, in percentage points, to the chance of a mistake at each bump: a positive
// one makes the opponents err more often, a negative one less often.
int Opponent::aiShiftForCategory(int category) {
    switch (category) {
    case 0:
        return 25;
    case 1:
        return 15;
    case 3:
        return -10;
    default:
        return 0;
    }
}

// The widest speed error a mistake can bring, before the device scale and mistakeFactor are
// applied. Unlisted tracks, and the -1 passed without a race, get 6.
float Opponent::speedVarianceForTrack(int track) {
    switch (track) {
    case 0:
        return 7.5f;
    case 1:
        return 8.0f;
    case 2:
    case 4:
    case 8:
    case 10:
    case 11:
    case 14:
    case 15:
        return 7.0f;
    case 3:
        return 5.5f;
    case 7:
    case 9:
        return 5.0f;
    default:
        return 6.0f;
    }
}

void Opponent::setSpeedVarianceByTrack() {
    const RaceLayer* race = gameRef();
    mAIVarianceByTrack = speedVarianceForTrack(race ? race->getTrackName() : -1);
}

void Opponent::loadBumps() {
    // Clearing comes before the race is looked up, so a call without one leaves empty lists
    // instead of the bumps of an earlier scan.
    mAIPosList.clear();
    mAISpeedList.clear();
    mAIListSize = 0;
    mCurrentBump = 0;
    const RaceLayer* race = gameRef();
    if (!race)
        return;
    // A tablet counts its bumps at its own, doubled step but takes them from a scan at the phone's: its list
    // may end before the course does, and track 4's tablet table is tuned to that list.
    const float k = device();
    scanCourse(*race, race->getTerrainLenght(), kBumpStep * k, kBumpStep, kNoLimitSpeed * k, mAIPosList,
               mAISpeedList);
    // The speeds are set by list index, so the scan has to be complete first.
    setApproachSpeeds(*race, race->getTrackName(), k, mAIPosList, mAISpeedList);
    mAIListSize = static_cast<int>(mAIPosList.size());
}

void Opponent::scanCourse(const RaceLayer& race, float length, float countStep, float fillStep,
                          float noLimitSpeed, std::vector<float>& positions, std::vector<float>& speeds) {
    positions.clear();
    speeds.clear();
    // The negated tests also refuse NaN. A step of zero would never bring the scan to its end.
    if (!(length > 0) || !(countStep > 0) || !(fillStep > 0))
        return;
    // The first pass only counts; the second stores at most that many turns. If the count is 40
    // and the finer scan meets 55, the first 40 in course order are kept.
    std::size_t count = 0;
    forEachTurningPoint(race, length, countStep, [&count](float) { ++count; });
    positions.reserve(count);
    speeds.reserve(count);
    forEachTurningPoint(race, length, fillStep, [&](float x) {
        if (positions.size() < count) {
            positions.push_back(x);
            speeds.push_back(noLimitSpeed);
        }
    });
}

bool Opponent::hasTunedSpeeds(int track) {
    // The other courses (7, 16-22, 24 and the credits') keep the scanned list: no bump limits the speed.
    return (track >= 0 && track <= 15 && track != 7) || track == 23;
}

float Opponent::defaultApproachSpeed(const RaceLayer& race, float device, const std::vector<float>& positions,
                                     std::size_t index) {
    // A crest launches a fast boat into a long flight that it lands badly from: the higher the rise to the
    // crest and the steeper it is, the slower the boat should reach it. Troughs and flats need no limit.
    if (index == 0 || index >= positions.size())
        return kNoLimitSpeed;
    const float x = positions[index];
    const float before = positions[index - 1];
    // Heights and distances are divided by the device scale, so the limits below are in phone
    // units on either device.
    const float h = race.getTerrainHeightAtX(x) / device;
    const float ahead = race.getTerrainHeightAtX(x + kBumpStep * device) / device;
    const float low = race.getTerrainHeightAtX(before) / device;
    // Ground that does not fall one step further on is no crest.
    if (!(ahead < h))
        return kNoLimitSpeed;
    const float rise = h - low;
    // Neighbours on a tablet can lie half a phone step apart once scaled; the floor keeps so short
    // a run from exaggerating the slope.
    const float run = std::max((x - before) / device, kBumpStep);
    if (rise < 20)
        return kNoLimitSpeed;
    const float slope = rise / run;
    // A rise of 60 over a run of 120 has a slope of 0.5 and gives 19 - 6 - 1.5 = 11.5. Very steep
    // climbs stop at 8, so the boat is never asked to crawl.
    return std::clamp(19.0f - 12.0f * slope - rise / 40.0f, 8.0f, 20.0f);
}

void Opponent::setShapeSpeeds(const RaceLayer& race, float device, const std::vector<float>& positions,
                              std::vector<float>& speeds) {
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        const float speed = defaultApproachSpeed(race, device, positions, i);
        // An entry without a limit keeps the speed the scan gave it, which is already scaled; a
        // limit is in phone units and is scaled here.
        if (speed < kNoLimitSpeed)
            speeds[i] = speed * device;
    }
}

void Opponent::setApproachSpeeds(const RaceLayer& race, int track, float device,
                                 const std::vector<float>& positions, std::vector<float>& speeds) {
    // Track 4 takes its speeds from the tables alone, and entries without a tuned speed stay
    // unlimited. A table index beyond the end of the list is skipped.
    if (track == 4) {
        const bool tablet = device > 1;
        for (const TunedSpeed& tuned :
             tablet ? std::span<const TunedSpeed>(kTrack4Tablet) : std::span<const TunedSpeed>(kTrack4Phone))
            if (static_cast<std::size_t>(tuned.index) < speeds.size())
                speeds[static_cast<std::size_t>(tuned.index)] = tuned.speed;
        return;
    }
    if (hasTunedSpeeds(track))
        setShapeSpeeds(race, device, positions, speeds);
}

// ---- Driving

int Opponent::passedBumpCount(const std::vector<float>& positions, float x) {
    // The list is in course order: a binary search counts the entries below x.
    const auto count = std::lower_bound(positions.begin(), positions.end(), x) - positions.begin();
    // Beyond the last bump the count goes back to 0, the same as at the start of the next lap, so
    // crossing the line does not look like passing a bump. With bumps at 10, 50 and 90, x = 60
    // gives 2 and x = 95 gives 0.
    return static_cast<std::size_t>(count) == positions.size() ? 0 : static_cast<int>(count);
}

// The distance grows with the square of the excess, so twice the excess needs four times the room.
// Braking arrives multiplied by the device scale, and the device in the numerator cancels that,
// leaving phone units.
float Opponent::stoppingDistance(float excess, float braking, float device) {
    const float b = std::min(braking, kWeakestBraking);
    return kStopFactor * excess * excess * (-kBrakeReference * device / b);
}

bool Opponent::mustBrake(const std::vector<float>& positions, const std::vector<float>& speeds, float x,
                         float speed, float speedOffset, float braking, float device) {
    // Distances are measured from a point ahead of the boat, so it reacts before it reaches the
    // bump itself.
    const float from = x + kLookAhead * device;
    // Bumps at or behind the look-ahead's start never brake: the scan starts past them.
    auto first = std::upper_bound(positions.begin(), positions.end(), from);
    // No bump asks to slow down by more than the speed itself and a mistake that lowers its target: past
    // the stopping distance of that excess no bump can brake.
    const float most = std::max(0.0f, speed + std::max(0.0f, -speedOffset)) / device;
    const float reach = stoppingDistance(most, braking, device);
    for (auto it = first; it != positions.end(); ++it) {
        const float distance = (*it - from) / device;
        // The positions ascend, so every later bump is farther away still.
        if (distance >= reach)
            break;
        const float target = speeds[static_cast<std::size_t>(it - positions.begin())];
        float excess = speed - target - speedOffset;
        // A mistake can pull the target down to zero or below; the boat then aims for a speed of
        // one phone unit. With a target of 8 and an offset of -9 the excess is the speed less that
        // unit, not the speed plus 1.
        if (target + speedOffset <= 0 && target != 0)
            excess = speed - device;
        // At speed 14, target 11 and offset 1 on a phone, the excess is 2: a positive offset makes
        // the boat brake later, a negative one earlier.
        const float g = excess / device;
        if (distance > 0 && g > 0 && distance < stoppingDistance(g, braking, device))
            return true;
    }
    return false;
}

// The chance, in percentage points, added to the pilot's own. Each place further down the order
// adds 10 and laps still to run take some away, up to 30. With d = 70, shift 25, place 2 and lap 1
// of 3: 70 / 35 = 2, 25 + 20 - 30 = 15, less 5 for the laps, makes 12. The result can be negative,
// which offsets the pilot's own chance.
float Opponent::elasticProbFor(float d, int shift, int racePosition, int maxLaps, int lap) {
    float elastic = d > 0 ? d / 35 : d / 50;
    const int k = std::min(30, (maxLaps - lap) * 5 - 5);
    int s = shift + racePosition * 10 - 30;
    if (k > 0)
        s -= k;
    return elastic + static_cast<float>(s);
}

// Scales the size of a mistake by its chance: 0 or less gives 0.5, 50 gives 0.75, and 100 or more
// gives 1.
float Opponent::mistakeFactor(float q) {
    q = std::max(0.0f, q);
    return q > 100 ? 1.0f : 0.5f + q * 0.5f / 100;
}

void Opponent::setElasticProb(float offset) {
    const RaceLayer* race = gameRef();
    mElasticProb = elasticProbFor(offset / device(), mAIShift, mCurrentPosInRace,
                                  race ? race->getMaxLaps() : 0, mCurrentLap);
}

// Redraws each target within half its variance on either side: target 30 with variance 10 and a
// remainder of 75 gives 30 - 5 + 7.5 = 32.5. The variance of 0 set by initAI leaves the target as
// it is.
void Opponent::changeMood() {
    mAICurrentHeightTarget =
        mAIHeightTarget - mAIHeightVar * 0.5f + static_cast<float>(Random::rand() % 100) * mAIHeightVar / 100;
    mAICurrentSpeedTarget =
        mAISpeedTarget - mAISpeedVar * 0.5f + static_cast<float>(Random::rand() % 100) * mAISpeedVar / 100;
}

void Opponent::updateAI(float offset) {
    const RaceLayer* race = gameRef();
    if (!race || !race->isGameStarted() || isIncapacitated()) {
        mIsGazButtonPressed = false;
        return;
    }
    hasStarted = true;
    setElasticProb(offset);
    // Five remainders in 10000 pass, so the mood changes on about one call in 2000.
    if (Random::rand() % 10000 < 5)
        changeMood();
    // Full throttle is the rule; only the braking test at the end lets go of it.
    mIsGazButtonPressed = true;
    const float k = device();
    const float v = mVelocity.x;
    const float length = race->getTerrainLenght();
    // The bump list covers one lap while the boat's x runs on through all of them: on a course of
    // 1000, x = 2300 is looked up as 300. A length of 0 would make fmod return NaN.
    const float x = length > 0 ? std::fmod(position().x, length) : position().x;

    const int passed = passedBumpCount(mAIPosList, x);
    // A mistake is drawn once per bump and lasts until the count changes again; drawing on every
    // call would make the target speed jitter.
    if (passed != mCurrentBump) {
        mSpeedOffset = 0;
        const float r = static_cast<float>(Random::rand() % 1000) / 10;
        const float chance = mAIMistakeProb + mElasticProb;
        // r runs in tenths from 0 to 99.9, so a chance of 100 or more always errs and one of 0 or
        // less never does.
        if (r < chance) {
            const float variance = mAIVarianceByTrack * k * mistakeFactor(chance);
            // Spreads the error evenly from -variance up to just under +variance. With track
            // variance 7, k = 1 and chance 50 the variance is 5.25, and a remainder of 250 gives
            // -2.625.
            mSpeedOffset = 2 * variance * static_cast<float>(Random::rand() % 1000) / 1000 - variance;
        }
        mCurrentBump = passed;
    }
    if (mustBrake(mAIPosList, mAISpeedList, x, v, mSpeedOffset, mEffectiveBraking, k))
        mIsGazButtonPressed = false;
}

void Opponent::updateRotation() {
    const RaceLayer* race = gameRef();
    if (!race || !race->isGameStarted() || isIncapacitated())
        return;
    // Beyond 5 degrees either way the rotation speed is nudged by 0.1 against the tilt; inside
    // that band 90 percent of it is passed on, so the turning fades instead of swinging back and
    // forth.
    const float degrees = getAngle() * kDegrees;
    if (degrees > 5)
        rotateShip(mRotationSpeed - 0.1f);
    else if (degrees < -5)
        rotateShip(mRotationSpeed + 0.1f);
    else
        rotateShip(mRotationSpeed * 0.9f);
}

void Opponent::update(float dt) {
    // The base update runs first, so levelling and aiming work from the position and state it
    // leaves.
    Ship::update(dt);
    const RaceLayer* race = gameRef();
    const bool started = race && race->isGameStarted();
    // The lap clock stops with the boat's own finish, even while the race goes on for others.
    if (started && !mOwnRaceIsOver)
        mCurrentTimeInLap += dt;
    if (started)
        mStartDelayTime = std::max(0.0f, mStartDelayTime - dt);
    updateRotation();
    controlGun();
}

// ---- Weapons

bool Opponent::inFiringBox(CGPoint self, CGPoint target, float device) {
    // The box lies ahead of the boat only, and reaches equally far above and below it.
    return self.x + kFireAhead * device < target.x && target.x < self.x + kFireRange &&
           self.y - kFireBand * device < target.y && target.y < self.y + kFireBand * device;
}

// This area is centred on the boat, so boats behind it count as well as those in front.
bool Opponent::inStunArea(CGPoint self, CGPoint target, float device) {
    const float w = kStunHalfWidth * device;
    const float h = kStunHalfHeight * device;
    return self.x - w < target.x && target.x < self.x + w && self.y - h < target.y && target.y < self.y + h;
}

// Asked again on each frame that gets past controlGun's early returns, so a running system is
// stopped once its condition no longer holds.
bool Opponent::systemWantsOn(int systemType) const {
    switch (systemType) {
    case kSystemShield:
        return mTimeSinceLastDamage < kShieldAfterHit;
    case kSystemBoost:
        // The margin keeps the boost off when the boat is already close to its top speed.
        return mIsGazButtonPressed && mVelocity.x < mEffectiveTopSpeed - kBoostMargin;
    case kSystemRepair:
        return mCurrentZozazLevel < kRepairBelow;
    default:
        // The area stun waits for a crowd; the jump is never used.
        return false;
    }
}

void Opponent::controlGun() {
    const RaceLayer* race = gameRef();
    // The first gun's decision is cleared before the early returns, the second one's only after
    // them, which is how the second survives a flight.
    mFirePrimary = false;
    mStunCrowd = 0;
    // Stopped past the finish the boat fires nothing.
    if (raceOverAndShouldStop()) {
        mFireSecondary = false;
        applyGunDecisions();
        return;
    }
    // Before the start, out of action or out of the water only the first gun stops: a boost, a shield or
    // a jump under way, and the second gun, go on through a flight.
    if (!race || !race->isGameStarted() || isIncapacitated() || !mIsInWater) {
        if (const RozaGun* primary = primaryGun(); primary && primary->triggerHeld())
            stopShoot();
        return;
    }
    mFireSecondary = false;
    const CGPoint self = position();
    const float k = device();
    const RozaActiveSystem* system = activeSystem();
    const int systemType = system ? system->type() : 0;
    // The second trigger belongs to the secondary gun if there is one; the active system is
    // considered only without it.
    const bool hasSecondaryGun = secondaryGun() != nullptr;
    const int n = race->getOpponentsCount();
    // The upper bound is included: a count of 3 tests indices 0 to 3, so the race must answer for
    // index n too.
    for (int i = 0; i <= n; ++i) {
        const CGPoint target = race->getOpponentPos(i);
        if (!race->getOpponentIncapacited(i) && inFiringBox(self, target, k)) {
            mFirePrimary = true;
            if (hasSecondaryGun)
                mFireSecondary = true;
        }
        // Unlike the firing test, this count includes boats that are out of action.
        if (!hasSecondaryGun && systemType == kSystemStun && inStunArea(self, target, k))
            ++mStunCrowd;
    }
    if (!hasSecondaryGun && system && systemWantsOn(systemType))
        mFireSecondary = true;
    // The crowd has to exceed kStunCrowd; reaching it is not enough. The count stays 0 for any
    // other system.
    if (mStunCrowd > kStunCrowd)
        mFireSecondary = true;
    applyGunDecisions();
}

void Opponent::applyGunDecisions() {
    // A trigger is released only when held, so that a gun at rest is left alone each frame.
    const RozaGun* primary = primaryGun();
    // Called on every frame the decision holds, so startShoot has to bear being repeated while the
    // trigger is already held.
    if (mFirePrimary)
        startShoot();
    else if (primary && primary->triggerHeld())
        stopShoot();
    const RozaGun* secondary = secondaryGun();
    const RozaActiveSystem* system = activeSystem();
    // One decision drives both the second gun and the active system, so either of them being on is
    // reason to stop.
    if (mFireSecondary)
        startShootSecondary();
    else if ((secondary && secondary->triggerHeld()) || (system && system->isActive()))
        stopShootSecondary();
}

bool Opponent::raceOverAndShouldStop() const {
    if (!mOwnRaceIsOver)
        return false;
    const RaceLayer* race = gameRef();
    if (!race)
        return true;
    // Here x is the distance over the whole race, not folded into one lap: with a length of 1000,
    // 3 laps and an end position of 200, the boat stops beyond 3200.
    return position().x - race->getTerrainLenght() * static_cast<float>(race->getMaxLaps()) > mOppoEndPos;
}

// Silences the guns at once without waiting for the next decision, and ends the active system.
// Either gun may be absent.
void Opponent::forceLaserShutDown() {
    mFirePrimary = false;
    mFireSecondary = false;
    for (RozaGun* gun : {primaryGun(), secondaryGun()})
        if (gun)
            gun->turnOffSfx();
    stopActivating();
}
