#pragma once

#include "race/actors/Ship.h"

#include <cstddef>
#include <vector>

class PilotNpc;

// A boat the computer drives. It is built from a computer pilot (the pilot's boat, guns and active system,
// with the pilot's boosts on the boat's attributes and on its primary gun) or from a bare boat type, and
// draws its own driving parameters: height and speed targets, a mistake probability and how large its
// mistakes are on this course.
//
// Before the race it scans the course once for its bumps: the places where the water's height profile turns,
// each with the highest speed at which the boat may reach it. Each frame it holds full throttle unless a bump
// ahead is closer than the distance it needs to slow down to that bump's speed. Passing a bump may draw a
// mistake, a random error on every approach speed until the next bump; a rubber band makes boats ahead of the
// player err more and boats behind err less. It levels itself in the water, and fires at the racers in a box
// ahead of it.
//
// Lengths and speeds are phone values, doubled on a tablet, except the boost's margin and the step the scan
// fills its list at (the same on every device), and track 4's tablet table. The driving allocates nothing.
class Opponent : public Ship {
public:
    // The scan samples the course every this many points.
    static constexpr float kBumpStep = 20;
    // The approach speed of a bump without a limit: no boat reaches it.
    static constexpr float kNoLimitSpeed = 40;
    // The braking look-ahead starts this far ahead of the boat.
    static constexpr float kLookAhead = 200;
    static constexpr float kStopFactor = 2.29f;
    static constexpr float kBrakeReference = 9;
    // Braking at least this strong counts; a weaker (or zero) braking would make any stop endless.
    static constexpr float kWeakestBraking = -0.01f;
    // After its own race the boat keeps going this far past the finish, plus up to kEndPosSpread - 1.
    static constexpr float kEndPosBase = 1100;
    static constexpr int kEndPosSpread = 300;
    // The firing box ahead of the boat, and the reach of an area stun.
    static constexpr float kFireAhead = 25;
    static constexpr float kFireRange = 1200;
    static constexpr float kFireBand = 10;
    static constexpr float kStunHalfWidth = 300;
    static constexpr float kStunHalfHeight = 100;
    // An area stun fires with more than this many racers (the boat itself included) within its reach.
    static constexpr int kStunCrowd = 2;
    // Active-system types as the driver tells them apart.
    static constexpr int kSystemShield = 1, kSystemBoost = 2, kSystemRepair = 3, kSystemStun = 4,
                         kSystemJump = 5;
    // A shield goes up this soon after a hit, a boost below the top speed less this margin (on any device),
    // a repair below this share of the hull.
    static constexpr float kShieldAfterHit = 0.8f;
    static constexpr float kBoostMargin = 0.5f;
    static constexpr float kRepairBelow = 0.85f;

    // Autoreleased; null (with a log line) when the boat cannot be built.
    [[nodiscard]] static Opponent* opponentWithType(int rozaType, RaceLayer* layer, bool withEquipment,
                                                    int gunType1, int gunType2, int systemType,
                                                    bool canRevive);
    [[nodiscard]] static Opponent* opponentWithPilot(PilotNpc* pilot, RaceLayer* layer, bool withEquipment,
                                                     bool canRevive);

    // From a boat type; gun types -1 keep the boat's own guns.
    [[nodiscard]] bool initWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1,
                                    int gunType2, int systemType, bool canRevive);
    // The pilot's boat with the pilot's boosts; a pilot's attribute or mistake probability outside 0-100 is
    // brought within it, with a log line.
    [[nodiscard]] bool initWithPilot(PilotNpc* pilot, RaceLayer* layer, bool withEquipment, bool canRevive);

    // Draws the driving parameters and scans the course; once, after the boat is in the race.
    void initAI(int mistakeProb);
    void loadBumps();
    void setSpeedVarianceByTrack();
    // The size of a speed error on a track type.
    static float speedVarianceForTrack(int track);
    // The mistake shift of a race category: the easier the category, the more mistakes.
    static int aiShiftForCategory(int category);

    // ---- Driving, each frame

    void update(float dt) override;
    // The throttle; `offset` is the boat's x less the player's boat's x.
    void updateAI(float offset);
    void setElasticProb(float offset);
    void changeMood();
    void updateRotation();
    void controlGun();
    // The boat's own race is over and it has run its end distance past the finish.
    bool raceOverAndShouldStop() const;
    void forceLaserShutDown();

    // ---- The rules, on their own

    // The turning points of a height profile from x 0 while x < `length`, each with the no-limit speed: as
    // many as sampling every `countStep` points finds, taken in order from sampling every `fillStep` points.
    static void scanCourse(const RaceLayer& race, float length, float countStep, float fillStep,
                           float noLimitSpeed, std::vector<float>& positions, std::vector<float>& speeds);
    // The approach speeds of a track: track 4's tuned tables (the phone's and the tablet's own), the speeds
    // the course's shape gives on the other tuned tracks, none elsewhere. An entry the list does not have is
    // left out.
    static void setApproachSpeeds(const RaceLayer& race, int track, float device,
                                  const std::vector<float>& positions, std::vector<float>& speeds);
    // The speeds the course's shape gives every bump: phone values, doubled on a tablet.
    static void setShapeSpeeds(const RaceLayer& race, float device, const std::vector<float>& positions,
                               std::vector<float>& speeds);
    // The approach speed the shape of the course gives the bump at `index` (phone units).
    static float defaultApproachSpeed(const RaceLayer& race, float device,
                                      const std::vector<float>& positions, std::size_t index);
    // Whether the track's bumps get approach speeds (track 4's tables, the course's shape elsewhere).
    static bool hasTunedSpeeds(int track);
    // The number of bumps below x, 0 once every bump is passed.
    static int passedBumpCount(const std::vector<float>& positions, float x);
    // The distance (phone points) in which a boat `excess` (phone units) too fast slows down to its target.
    static float stoppingDistance(float excess, float braking, float device);
    // Whether one of the bumps ahead of x wants the boat to brake now.
    static bool mustBrake(const std::vector<float>& positions, const std::vector<float>& speeds, float x,
                          float speed, float speedOffset, float braking, float device);
    // The rubber band's percentage points for a boat d phone points ahead of the player (behind when < 0).
    static float elasticProbFor(float d, int shift, int racePosition, int maxLaps, int lap);
    // The share of the full error a mistake may reach, by the total mistake chance q.
    static float mistakeFactor(float q);
    // Whether a racer at `target` stands in the firing box of a boat at `self`.
    static bool inFiringBox(CGPoint self, CGPoint target, float device);
    static bool inStunArea(CGPoint self, CGPoint target, float device);

    // ---- State

    PilotNpc* npcPilot() const { return mPilotInfos.get(); }
    float aiHeightTarget() const { return mAIHeightTarget; }
    float aiCurrentHeightTarget() const { return mAICurrentHeightTarget; }
    float aiSpeedTarget() const { return mAISpeedTarget; }
    float aiCurrentSpeedTarget() const { return mAICurrentSpeedTarget; }
    void setAISpeedVar(float spread) { mAISpeedVar = spread; }
    void setAIHeightVar(float spread) { mAIHeightVar = spread; }
    int aiLookAheadDist() const { return mAILookAheadDist; }
    bool started() const { return hasStarted; }
    const std::vector<float>& aiSpeedList() const { return mAISpeedList; }
    const std::vector<float>& aiPosList() const { return mAIPosList; }
    int aiListSize() const { return mAIListSize; }
    float aiMistakeProb() const { return mAIMistakeProb; }
    void setAIMistakeProb(float percent) { mAIMistakeProb = percent; }
    int currentBump() const { return mCurrentBump; }
    float speedOffset() const { return mSpeedOffset; }
    float elasticProb() const { return mElasticProb; }
    float aiVarianceByTrack() const { return mAIVarianceByTrack; }
    int aiShift() const { return mAIShift; }
    float oppoEndPos() const { return mOppoEndPos; }
    // The last weapon decisions: fire the primary gun, the secondary gun or active system.
    bool firesPrimary() const { return mFirePrimary; }
    bool firesSecondary() const { return mFireSecondary; }
    // Racers (the boat itself included) within its area stun's reach at the last decision.
    int stunCrowd() const { return mStunCrowd; }
    // Whether the boat's active system, of this type, is wanted on now for the boat's own state.
    bool systemWantsOn(int systemType) const;

private:
    // What both initialisers end with.
    void commonSetup();
    // The boat's physics values again from its attributes plus the pilot's boosts, each within 0-100.
    void applyPilotBoosts(const PilotNpc& pilot);
    // The weapons follow the decisions.
    void applyGunDecisions();

    WeakRef<PilotNpc> mPilotInfos;
    float mAIHeightTarget = 0;
    float mAICurrentHeightTarget = 0;
    float mAIHeightVar = 0;
    float mAISpeedTarget = 0;
    float mAICurrentSpeedTarget = 0;
    float mAISpeedVar = 0;
    int mAILookAheadDist = 11;
    bool hasStarted = false;
    std::vector<float> mAISpeedList;
    std::vector<float> mAIPosList;
    int mAIListSize = 0;
    float mAIMistakeProb = 0;
    int mCurrentBump = 0;
    float mSpeedOffset = 0;
    float mElasticProb = 0;
    float mAIVarianceByTrack = 6;
    int mAIShift = 0;
    float mOppoEndPos = 0;
    bool mFirePrimary = false;
    bool mFireSecondary = false;
    int mStunCrowd = 0;
};
