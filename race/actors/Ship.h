#pragma once

#include "app/shell/RacerInfo.h"
#include "career/RozaAttributes.h"
#include "engine/core/base/VLTypes.h"
#include "platform/core/RefPtr.h"
#include "race/actors/GameObject.h"
#include "race/course/TileInfos.h"

#include <memory>
#include <string>
#include <vector>

class EquipmentItem;
class HeroContactListener;
class EquipmentItem;
class Pilot;
class Projectile;
class QVParticleSplash;
class RaceLayer;
class Roza;
class RozaActiveSystem;
class RozaGun;
class RozaStats;
class VLAction;
class VLAnimation;
class VLParticleBatchNode;
class VLSprite;
class VLAnimate;
class VLDelayTime;
class VLFadeIn;
class VLFadeOut;
class VLFiniteTimeAction;
class VLSequence;
class VLSpriteBatchNode;
class b2Body;
class b2World;
class TileWorld;

// A racing boat: its pixel body (Roza), its physics values converted from the boat record's stats, its
// physics body, and its motion over the water. The race hands each boat the water height under it and the
// frame's time step; the boat works out thrust, braking, drag, gravity, buoyancy and the pull onto the
// surface itself, turns its hull to follow the water, and places its physics body (the world is never
// stepped: the body keeps the boat's position and angle, in metres and radians, and its shape). The splash
// behind it, the air effect of a jump and the player's stick effect follow it.
//
// Each boat also keeps its own race: laps, lap and total times, its position and kill position as the race
// layer ranks it, and its final time; and the counters the results and achievements read.
//
// Lengths, speeds and forces are phone values, doubled on a tablet. The motion allocates nothing.
class Ship : public GameObject, public RacerInfo {
public:
    // The body's radius in points.
    static constexpr float kRadius = 14;
    // Degrees per radian, as the node's rotation is given.
    static constexpr float kDegrees = 57.29578f;
    // The factor applyForce gives every force, per second.
    static constexpr float kForceFactor = 1.663f;
    static constexpr unsigned kEffectBatchCapacity = 12;
    static constexpr unsigned kParticleBatchCapacity = 240;
    static constexpr unsigned kLowParticleBatchCapacity = 120;
    static constexpr unsigned kSplashParticles = 30;
    static constexpr unsigned kLowSplashParticles = 15;
    // The kind of particle system the splash operations act on.
    static constexpr int kSplashKind = 4;

    // Autoreleased; null (with a log line) when the record cannot be built into a boat. The race layer
    // gives the physics world; gun types -1 keep the record's own guns.
    [[nodiscard]] static Ship* shipWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment,
                                            int objectType);
    [[nodiscard]] static Ship* shipWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1,
                                            int gunType2, int unused, bool canRevive, int objectType);

    Ship();
    ~Ship() override;

    // Designated: builds the body, the physics values, the effects and the physics body (asleep at the
    // start position). False, with a log line, without a record, a race layer with a world, or a map.
    [[nodiscard]] bool initWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment, int gunType1,
                                    int gunType2, int unused, bool canRevive, int objectType);
    [[nodiscard]] bool initWithRoza(RozaStats* stats, RaceLayer* layer, bool withEquipment, int objectType) {
        return initWithRoza(stats, layer, withEquipment, -1, -1, 0, true, objectType);
    }
    [[nodiscard]] bool initWithType(int rozaType, RaceLayer* layer, bool withEquipment, int gunType1,
                                    int gunType2, int unused, bool canRevive, int objectType);

    // ---- Shared art

    // Loads "roza.png" and its frames once, and makes the effect batch.
    static void preloadTextures();
    static VLSpriteBatchNode* GetEffectBatchNode();
    // The splash batch every boat shares; made with the first boat.
    static VLParticleBatchNode* GetParticleBatchNode();
    // Lets both batches go (the race scene is torn down).
    static void CleanBatchNode();
    // Registers the boats' named animations once.
    static void loadAnimations();

    // ---- Construction steps

    // The guns of the record's first two weapon slots, after equipping the two gun types (-1, -1 keeps the
    // record's own); linked weapons fire together, the second one hidden.
    void mountWeapons(RozaStats* stats, int gunType1, int gunType2);
    // The offset to the hull bottom by the record's boat type (type 0 without a record).
    void setRozaBottom(RozaStats* stats);
    // Offsets to the hull bottom, in phone points, by boat type; 10 for a type outside the table.
    static float bottomOffsetForType(int rozaType);
    void createBox2DBody(b2World* world);
    void createStickEffect();
    // The pick-up shield's bubble and the two signs, hidden, following the boat.
    void createSignsAndShield();
    // One fire in the projectiles' batch at a course point: it waits, fades in, burns through its frames
    // and goes; with `followsHull` it moves with the boat meanwhile.
    void runFireAt(VLAnimation* animation, CGPoint at, float delay, float scale, bool followsHull);
    void setupParticleSystem();
    // Puts the boat back at rest: no speed, no turning, asleep, its physics body made if it has none; whole,
    // unstunned, unshielded, and with no pending revive.
    void reset();

    // ---- Motion, once a frame

    void updatePhysics(float waterHeight, float dt);
    void adjustAngleInWater(float dt);
    void updatePosition(float dt);
    // The node follows the body.
    void updateNode();
    void applyForce(CGPoint force, float dt);
    // Once per jump: NO while one is under way.
    bool jumpByForce(float force, float dt);
    void stopActiveJump() { mIsAlreadyJumping = false; }
    // The body's angle in radians within -3.14..3.14.
    float getAngle() const;
    CGPoint getAdjustedPosForAngle(float dx, float dy, float angle) const;
    float getSpeed() const;
    float getTopSpeed() const;
    void rotateShip(float rotationSpeed);
    // The intro's out-of-control spin: it winds up by a step a frame to its top, where the boat explodes.
    static constexpr float kCrazyRotationStep = 0.75f;
    static constexpr float kCrazyRotationTop = 40;
    void turnCrazyRotationOn() { mHasCrazyRotation = true; }
    void handleCrazyRotation();
    // Moves the body by dx points and sets it on the water there.
    void shiftInitialPosByX(float dx);
    // The speed cap factor of a stun: the timer's share and the area stun's decaying factor, the lower one.
    // Called once a frame: the area factor decays with each call.
    float stunVelocityModifier();

    void sleep();
    void wake();
    // Takes the body out of the world and forgets the world, which is about to go.
    void destroyBody();

    // ---- Effects

    void idleSplashParticles();
    void movingSplashParticles();
    void resetParticleSystem(CGPoint point, int kind);
    void moveParticleSystem(CGPoint point, int kind);
    void stopParticleSystem(int kind);
    // With NO the splash stops showing (the boat is out of view).
    void setParticlesEmission(bool emit);
    void startStickEffect();
    void stopStickEffect();
    void startAirEffect(int kind);
    void showAirEffect();
    void hideAirEffect();
    void stopAirEffect();

    // ---- Laps and race times

    // A lap ended: counted, its time moved into the total, and `refill` ammunition given.
    virtual void performActionsEndOfLap(int refill);
    void addLap() { ++mCurrentLap; }
    void resetLap();
    // Once only: the final time is the total; a computer-driven boat short of the finish gets the time its
    // average speed so far would take over the whole race, and one that never got past the course's start
    // (x <= 0, nothing to average) gets kUnfinishedTime, which ranks last.
    void setAsRaceOver();
    static constexpr float kUnfinishedTime = 99999.0f;
    void setRacePosition(int position) { mCurrentPosInRace = position; }
    void setRaceKillPosition(int position) { mCurrentKillPos = position; }
    void setStartDelayTime(float seconds) { mStartDelayTime = seconds; }
    // Ammunition for the guns and energy for the active system (the amount is its percent of a full charge).
    void refillAmmo(int amount);
    int lastRefill() const { return mLastRefill; }

    int currentLap() const { return mCurrentLap; }
    float currentTimeInLap() const { return mCurrentTimeInLap; }
    void setCurrentTimeInLap(float seconds) { mCurrentTimeInLap = seconds; }
    float currentTotalTime() const { return mCurrentTotalTime; }
    int currentPos() const { return mCurrentPosInRace; }
    int currentKillPos() const { return mCurrentKillPos; }
    bool ownRaceIsOver() const { return mOwnRaceIsOver; }
    float timeAtEndOfRace() const { return mTimeAtEndOfRace; }
    float startDelayTime() const { return mStartDelayTime; }
    virtual void setKillCount(int count) { mKillCount = count; }
    virtual void setCrashCount(int count) { mCrashCount = count; }
    bool hasFired() const { return mHasFired; }
    void setHasFired(bool fired) { mHasFired = fired; }
    float disablingChance() const override { return mDisablingChance; }
    void setDisablingChance(float percent) { mDisablingChance = percent; }
    bool isReadyForGameOver() const { return mIsReadyForGameOver; }
    void setIsReadyForGameOver(bool ready) { mIsReadyForGameOver = ready; }
    // Destroyed for good: it cannot come back, and explodes.
    void eliminate();

    // ---- Damage, explosion and respawn

    // Below this share of its full pixel count a boat explodes.
    static constexpr float kExplosionLevel = 0.65f;
    static constexpr float kMaxStunTime = 6;
    static constexpr float kAoeStunFloor = 0.6f;
    static constexpr float kGameOverDelay = 4;
    static constexpr int kExplosionSprites = 12;
    // A rock's hit at `point` (from the touch box's corner): shields absorb it first; armour does not apply.
    // The pixels destroyed, or 1 when a shield took it.
    int hittingRocksAt(CGPoint point, float strength, int width);
    // The damage rule a projectile or laser hit goes through: the active shield takes all, the pick-up
    // shield's reserve takes what it can, armour scales the rest and a hit that gets through destroys at
    // least one pixel. `shielded` tells whether a shield was touched. The pixels destroyed.
    int takeDamageAt(CGPoint point, float damage, int width, bool* shielded);
    // The pixel level after a hit; below kExplosionLevel the boat explodes. A body without pixels counts
    // as whole (there is nothing to divide by).
    void updateZozazLevel();
    float currentZozazLevel() const { return mCurrentZozazLevel; }
    float damageReceived() const { return mDamageReceived; }
    // Sound 7 and, on screen, the player's shake and 12 staggered fire sprites in the projectiles' batch
    // that follow the hull; the pixels fly off when the fire has covered it. Nothing once out of action.
    void showExplosionAnim();
    // Fire at a hit `point` (from the touch box's corner) sized by the pixels it took; a burst of small
    // fires for the shot kinds that scatter.
    void showHitAnimAt(CGPoint point, int pixels, int projectileKind);
    // The shot kinds whose hit is a scattered burst, and how many fires the burst holds.
    static constexpr int kBurstKindA = 7, kBurstKindB = 8, kBurstSprites = 4;
    // The fires a boat keeps: an explosion's and a burst's, burning at once.
    static constexpr int kFiresPerBoat = kExplosionSprites + kBurstSprites;
    // A beam's hit shows as a shot of this kind's.
    static constexpr int kLaserHitKind = 5;
    // The fire sprites in the projectiles' batch that follow this hull (an explosion's).
    std::size_t attachedNodeCount() const { return mAttachedNodeArray.size(); }
    void triggerExplosion();
    // Out of action, then back after max(1, t) s, or (the player's boat without respawn) game over 4 s on.
    void incapacitedForTime(float seconds);
    virtual void incapacitated();
    virtual void revive();
    void readyForGameOVer() { mIsReadyForGameOver = true; }
    void deactivateCanRevive() { mCanRevive = false; }
    // The time out of action that an explosion now would give: the base less the equipment's reduction.
    float outOfActionTime() const;
    // Seconds until the boat comes back, and until game over; negative when none is pending.
    float reviveTimer() const { return mReviveTimer; }
    float gameOverTimer() const { return mGameOverTimer; }
    float explosionTimer() const { return mExplosionTimer; }
    float shieldBoosterReserve() const { return mShieldBoosterReserve; }
    void setShieldBoosterReserve(float reserve) { mShieldBoosterReserve = reserve; }
    bool isActiveShieldOn() const { return mIsActiveShieldOn; }
    void setIsActiveShieldOn(bool on) { mIsActiveShieldOn = on; }
    // The pick-up shield goes: no reserve, its bubble hidden.
    void turnOffShield();
    VLSprite* shieldSprite() const { return mShieldSprite.get(); }
    // The signs over the boat: stunned, and hitting harder. Shown with a pulsing tint, hidden at rest.
    void startStunAnim();
    void stopStunAnim();
    void startDmgAnim();
    void stopDmgAnim();
    VLSprite* stunSign() const { return mStunNode.get(); }
    VLSprite* damageSign() const { return mDmgNode.get(); }
    void setEffectiveArmorResistance(float factor) { mEffectiveArmorResistance = factor; }
    void setRespawnTimeReduction(float seconds) { mRespawnTimeReduction = seconds; }

    // ---- Weapons

    // A gun from a weapon item whose definition has a gun type: the player's boat carries it as a child,
    // the others in the shared effect batch at their position, turning with them.
    void attachPrimaryGun(EquipmentItem* item);
    // The same, without a cannon of its own and with its muzzle set back.
    void attachSecondaryGun(EquipmentItem* item);
    // The fire controls: nothing happens while out of action or stunned; releasing always stops.
    void startShoot();
    void stopShoot();
    // The second control: the secondary gun and the active system, either of which may be missing.
    void startShootSecondary();
    void stopShootSecondary();
    bool getIsShooting() const;
    // A primary gun and a second weapon (a gun or an active system).
    bool hasMultipleWeapons() const;
    bool hasLinkedWeapons() const { return mHasLinkedWeapons; }
    void setHasLinkedWeapons(bool linked) { mHasLinkedWeapons = linked; }
    // The primary gun's fill, 0 without one.
    float getAmmoFillPercent() const;
    // The secondary gun's fill; without one the active system's energy; without both 0.
    float getSecondaryAmmoFillPercent() const;
    void printWeaponStats() const {}
    // Both guns stop and forget their sounds (the boat is out of action or leaves the race).
    void stopGuns();
    RozaGun* primaryGun() const { return mPrimaryGun.get(); }
    RozaGun* secondaryGun() const { return mSecondaryGun.get(); }

    // ---- Hits by shots and beams

    // A shot that reached this boat: its damage goes through the shields and armour into the hull, and the
    // shot explodes, goes on with what is left or is spent. Counts the kill and the crash when the hull
    // breaks. Nothing for the boat's own shots, shots that have hit, or while out of action.
    void handleReceivedCollision(GameObject* object) override;
    // A beam's touch: the gun's damage times the shooter's bonus, through the shields and armour, over a
    // width of 35 at the rectangle's centre. A break counts the shooter's kill but no crash.
    void handleLaserCollision(CGRect laser, RozaGun* gun, GameObject* shooter) override;
    static constexpr int kLaserHitWidth = 35;
    // The pixel level after a hit: true when this hit broke the boat (it explodes now).
    bool breakIfBelowLevel();

    // ---- Collisions with the course

    // Tile flags of the course that boats react to.
    static constexpr int kCoinTile = 2, kAmmoTile = 3, kBigAmmoTile = 4, kSpeedTile = 5, kDamageTile = 6,
                         kShieldTile = 7, kRepairTile = 8, kRockTile = 9;
    // The pixel body's rectangle around the node.
    CGRect getTouchBox() const override;
    // The reach of this boat's area stun.
    CGRect getTouchBoxForStun() const;
    // The grid of points (from the touch box's corner) at which the boat probes the course; built once.
    void initCollisionArray();
    const std::vector<CGPoint>& collisionPoints() const { return mCollisionPointArray; }
    int collisionWidthPts() const { return mCollisionWidthPts; }
    int collisionHeightPts() const { return mCollisionHeightPts; }
    // Pick-ups under the probe grid; nothing while out of action.
    void checkCollisions();
    void eatTileAt(const TileInfos& info, int kind, bool animate, vlColor4F colour, TileWorld* world);
    // Rocks ahead, above or below push the boat back and break its hull, at speed only.
    void obstacleCollision(float dt);

    // ---- Stun

    void addStunTimer(float seconds);
    void updateStunTimer(float dt);
    float stunTimer() const { return mStunTimer; }
    // A stunned boat cannot start firing.
    bool hasStunActive() const { return mStunTimer > 0 || mIsStunnedByAoe; }
    bool isStunnedByAoe() const { return mIsStunnedByAoe; }
    float activeStunVelocityModif() const { return mActiveStunVelocityModif; }
    // Another boat's area stun covers this one this frame.
    void isInAOEStunRange() { mIsInAOEStunRange = true; }
    void activateStun();
    void deactivateStun();

    // ---- Area stun and active system

    // While this boat's own area stun runs, every other boat whose hit box meets its stun box is marked
    // in range for this frame. Nothing out of action, or without an area-stun system.
    void checkAoeStun();
    void startActiveStunAoe() { mHasAoeStunActive = true; }
    void stopActiveStunAoe() { mHasAoeStunActive = false; }
    bool hasAoeStunActive() const { return mHasAoeStunActive; }
    // The item in the record's first active slot becomes the active system when it is one and has been
    // upgraded; an item never upgraded is mounted all the same on a boat that is not the player's, and in a
    // licence test or an arcade race with opponents.
    void attachActiveSystem(EquipmentItem* item);
    // Mounts the system of the type with its energy use and builds its effects; false (logged, nothing
    // mounted) for a type outside 1-5.
    bool attachActiveSystem(int systemType, float primaryValue);
    RozaActiveSystem* activeSystem() const { return mActiveSystem.get(); }
    // The active system's half of the second fire control: unless out of action or stunned, the system (if
    // any) switches on; released, it switches off.
    void startActivating();
    void stopActivating();
    // The active shield takes every hit while it is on; its bubble shows around the hull.
    void startActiveShield();
    void stopActiveShield();
    // The active boost's thrust and top-speed factors; 1 at rest.
    void changeAccelModifier(float factor) { mAccelBooster = factor; }
    void changeSpeedModifier(float factor) { mActiveSpeedBooster = factor; }
    float accelBooster() const { return mAccelBooster; }
    float activeSpeedBooster() const { return mActiveSpeedBooster; }
    // The system's own art: a shield system's bubble, which follows the boat and starts hidden.
    void createEffectsFor(RozaActiveSystem* system);
    // The active shield's bubble is the pick-up shield's in a tint of its own.
    static constexpr vlColor3B kActiveShieldTint{255, 72, 235};
    VLNodeRGBA* activeShieldContainer() const { return mActiveShieldContainer.get(); }

    // ---- Start boost

    // The thrust factor for `duration` seconds (the start lights' boost or penalty).
    void activateAccelerateBoost(float factor, float duration);
    void stopAccelerateBoost();
    // The player's splash turns green while a strong start boost lasts, and back to its water colour.
    static constexpr vlColor4F kBoostSplashColor{0, 1, 0, 1};
    static constexpr vlColor4F kSplashColor{0.4f, 0.6f, 1, 1};
    void pumpWaterParticlesColor();
    void restoreParticlesColor();
    void manageBoostTimers(float dt);

    // ---- Boosts, shield and repair

    static constexpr float kSpeedBoost = 1.13f;
    static constexpr float kSpeedBoostTime = 12;
    static constexpr float kDamageBoost = 2;
    static constexpr float kDamageBoostTime = 20;
    static constexpr float kShieldPoints = 100;
    static constexpr float kAutoRepairPeriod = 5;
    // A new boost restarts its time rather than adding to it.
    void activateSpeedBoost();
    void activateDamageBoost();
    // A new shield replaces what is left of the old one.
    void activateShield();
    // Puts back `percent` of the whole body's destroyed pixels.
    void repairPercent(float percent);
    float getDamageBonus() const { return mDamageBooster; }
    float damageBoosterTimer() const { return mDamageBoosterTimer; }
    float autoRepairTimer() const { return mAutoRepairTimer; }
    void setAutoRepairRate(float percent) { mAutoRepairRate = percent; }
    void setPowerUpMultiplier(float multiplier) { mPowerUpMultiplier = multiplier; }
    float timeSinceLastDamage() const { return mTimeSinceLastDamage; }
    // A lap with a speed boost is no best time; only the player's boat keeps best times.
    virtual void disableBestTime() {}
    float accelerateBooster() const { return mAccelerateBooster; }
    float accelerateBoosterTimer() const { return mAccelerateBoosterTimer; }
    float speedBoosterTimer() const { return mSpeedBoosterTimer; }
    // The boost, stun, explosion and repair timers.
    void update(float dt) override;

    // ---- What the screens read (RacerInfo)

    int type() const override { return mType; }
    Pilot* pilotInfos() const override { return mPilot.get(); }
    void setPilotInfos(Pilot* pilot);
    vlColor3B color() const override { return mRozaColor; }
    RozaRef* getRozaRef() const override;
    int killCount() const override { return mKillCount; }
    int crashCount() const override { return mCrashCount; }
    int nbSpeedUsed() const override { return mNbSpeedUsed; }
    int nbPwerUsed() const override { return mNbPwerUsed; }
    bool hasNotFiredInARaceWithGuns() const override { return false; }
    std::string formatTotalTime() const override;

    // ---- Node

    // Stops the boat's own actions and its effects'; a running action keeps its node alive.
    void cleanup() override;
    // The race takes the boat out: its effects stop with it.
    void despawnObject() override;
    // Off screen the pixel body and the splash rest; back on screen they resume unless out of action.
    void disableStuffWhenOutOfScreen() override;
    void enableStuffWhenOutOfScreen() override;
    void setPosition(CGPoint position) override;
    void setRotation(float degrees) override;
    void setVisible(bool visible) override;
    void setOpacity(std::uint8_t opacity) override;
    void setColor(vlColor3B colour) override;
    // Nodes that follow the boat's position, and those that also turn with it.
    void attachNode(VLNode* node, bool withRotation);

    // ---- State

    Roza* tmxRoza() const { return mTmxRoza.get(); }
    b2Body* body() const { return mB2Body; }
    b2World* physicsWorld() const { return mWorld; }
    HeroContactListener* contactListener() const { return mContactListener.get(); }
    const RozaAttributes& attributes() const { return mAttributes; }
    CGPoint velocity() const { return mVelocity; }
    void setVelocity(CGPoint v) { mVelocity = v; }
    float rotationSpeed() const { return mRotationSpeed; }
    void setRotationSpeed(float speed) { mRotationSpeed = speed; }
    bool isInWater() const { return mIsInWater; }
    bool hasEngineSplash() const { return mHasEngineSplash; }
    bool isGazButtonPressed() const { return mIsGazButtonPressed; }
    void setIsGazButtonPressed(bool pressed) { mIsGazButtonPressed = pressed; }
    void setGazButtonPressed(bool pressed) { mIsGazButtonPressed = pressed; }
    int speedStatus() const { return mSpeedStatus; }
    float lastWaterHeight() const { return mLastWaterHeight; }
    float lastHeight() const { return mLastHeight; }
    int waveCycle() const { return mWaveCycle; }
    bool willStick() const { return mWillStick; }
    bool isAlreadyJumping() const { return mIsAlreadyJumping; }
    bool hasCrazyRotation() const { return mHasCrazyRotation; }
    bool isAwake() const { return mAwake; }
    bool canRevive() const { return mCanRevive; }
    void setCanRevive(bool revive) { mCanRevive = revive; }
    void setIsIncapacitated(bool incapacitated) { mIsIncapacited = incapacitated; }
    int lastAirEffectType() const { return mLastAirEffectType; }
    float shipBottomAdjustY() const { return mShipBottomAdjustY; }
    float radius() const { return mRadius; }
    vlColor3B rozaColor() const { return mRozaColor; }
    VLSprite* stickEffect() const { return mStickEffect.get(); }
    VLSprite* airEffect() const { return mAirEffect.get(); }
    QVParticleSplash* splash() const { return mParticleSysSplash.get(); }
    CGPoint particlesShift() const { return mParticlesShift; }

    float effectiveAcceleration() const { return mEffectiveAcceleration; }
    float effectiveBraking() const { return mEffectiveBraking; }
    float effectiveDownforce() const { return mEffectiveDownforce; }
    float effectiveStickforce() const { return mEffectiveStickforce; }
    float effectiveAirDrag() const { return mEffectiveAirDrag; }
    float effectiveClimbBrake() const { return mEffectiveClimbBrake; }
    float effectiveTopSpeed() const { return mEffectiveTopSpeed; }
    float effectiveArmorResistance() const { return mEffectiveArmorResistance; }
    float effectiveCrashDrag() const { return mEffectiveCrashDrag; }
    void setSpeedBooster(float booster) { mSpeedBooster = booster; }
    float speedBooster() const { return mSpeedBooster; }

protected:
    // The player's boat and the others differ in a few effects.
    bool isHeroType() const { return mType == kHero; }
    // 2 on a tablet, 1 otherwise.
    float device() const { return mDevice; }
    // Moves the body by points, keeping its angle.
    void moveBodyBy(float dx, float dy);
    void crashDrag(float dt);
    RozaGun* mountGun(EquipmentItem* item, bool secondary);
    // The hit's sound: plainly for the player's boat, else at its distance from it.
    void playHitSound();

    RefPtr<Roza> mTmxRoza;
    b2Body* mB2Body = nullptr;
    b2World* mWorld = nullptr;
    std::unique_ptr<HeroContactListener> mContactListener;
    float mRadius = kRadius;
    vlColor3B mRozaColor{255, 255, 255};
    RozaAttributes mAttributes;
    float mEffectiveAcceleration = 0;
    float mEffectiveBraking = 0;
    float mEffectiveDownforce = 0;
    float mEffectiveStickforce = 0;
    float mEffectiveAirDrag = 0;
    float mEffectiveClimbBrake = 0;
    float mEffectiveTopSpeed = 0;
    float mEffectiveArmorResistance = 1;
    float mEffectiveCrashDrag = 0;
    float mShipBottomAdjustY = -10;
    float mSpeedBooster = 1;
    float mDamageBooster = 1;
    float mPowerUpMultiplier = 1;
    float mAccelBooster = 1;
    float mAccelerateBooster = 1;
    float mActiveSpeedBooster = 1;
    float mActiveStunVelocityModif = 1;
    float mCurrentZozazLevel = 1;
    float mTimeSinceLastDamage = 10;
    float mAutoRepairRate = 0;
    float mRespawnTimeReduction = 0;
    // Percent chance that a homing shot aimed at this boat fails (equipment).
    float mDisablingChance = 0;
    int mLastAirEffectType = 1;
    std::vector<RefPtr<VLNode>> mAttachedNodeArray;
    std::vector<RefPtr<VLNode>> mAttachedNodeWithRotationArray;
    bool mCanRevive = true;

    CGPoint mVelocity;
    float mRotationSpeed = 0;
    bool mIsInWater = false;
    bool mHasEngineSplash = false;
    bool mIsOutOfView = false;
    bool mIsGazButtonPressed = false;
    int mSpeedStatus = 0;
    float mLastWaterHeight = 0;
    float mLastHeight = 0;
    int mWaveCycle = 0;
    bool mIsNewWave = false;
    bool mWillStick = false;
    bool mIsAlreadyJumping = false;
    bool mHasCrazyRotation = false;
    bool mAwake = false;

    RefPtr<QVParticleSplash> mParticleSysSplash;
    CGPoint mParticlesShift;
    RefPtr<VLSprite> mStickEffect;
    RefPtr<VLAction> mStickAction;
    RefPtr<VLSprite> mAirEffect;
    RefPtr<VLAction> mAirAction;
    RefPtr<VLAction> mAirSequence;
    RefPtr<VLSprite> mShieldSprite;
    RefPtr<VLAction> mShieldAnim;
    RefPtr<VLSprite> mStunNode;
    RefPtr<VLAction> mStunAnim;
    RefPtr<VLSprite> mDmgNode;
    RefPtr<VLAction> mDmgAnim;
    float mDevice = 1;

    int mCurrentLap = 0;
    float mCurrentTimeInLap = 0;
    float mCurrentTotalTime = 0;
    float mStartDelayTime = 0;
    int mCurrentPosInRace = 0;
    int mCurrentKillPos = 0;
    bool mOwnRaceIsOver = false;
    float mTimeAtEndOfRace = 0;
    int mKillCount = 0;
    int mCrashCount = 0;
    int mNbPwerUsed = 0;
    int mNbSpeedUsed = 0;
    bool mHasFired = false;
    bool mIsReadyForGameOver = false;
    int mLastRefill = 0;
    float mSpeedBoosterTimer = 0;
    float mAccelerateBoosterTimer = 0;
    RefPtr<Pilot> mPilot;

    float mDamageReceived = 0;
    float mShieldBoosterReserve = 0;
    bool mIsActiveShieldOn = false;
    float mStunTimer = 0;
    bool mIsStunnedByAoe = false;
    bool mIsInAOEStunRange = false;
    // Pending steps of an explosion, counted down by update; negative when none is pending.
    float mReviveTimer = -1;
    float mGameOverTimer = -1;
    float mExplosionTimer = -1;
    float mDamageBoosterTimer = 0;
    float mAutoRepairTimer = 0;
    std::vector<CGPoint> mCollisionPointArray;
    int mCollisionWidthPts = 0;
    int mCollisionHeightPts = 0;

    bool mHasAoeStunActive = false;
    RefPtr<RozaActiveSystem> mActiveSystem;
    RefPtr<VLNodeRGBA> mActiveShieldContainer;
    RefPtr<VLSprite> mActiveShieldSprite;
    RefPtr<VLAction> mActiveShieldAnim;
    RefPtr<RozaGun> mPrimaryGun;
    RefPtr<RozaGun> mSecondaryGun;
    // The guns' fade-in after a revival, made with the boat and run again at each revival.
    RefPtr<VLFadeIn> mGunFadeIns[2];
    RefPtr<VLFadeIn> mAirFadeIn;
    RefPtr<VLFadeOut> mAirFadeOut;
    // A fire at a hit or in an explosion: its sprite and its actions (wait, fade in, play, go out), kept by
    // the boat and lit again, so that hits and explosions make nothing mid-race. An explosion's fires and a
    // burst's can burn at once; beyond that the fire lit longest ago is put out and lit anew.
    struct Fire {
        RefPtr<VLSprite> sprite;
        RefPtr<VLDelayTime> wait;
        RefPtr<VLFiniteTimeAction> show;
        RefPtr<VLAnimate> play;
        RefPtr<VLFiniteTimeAction> out;
        RefPtr<VLSequence> waitAndShow;
        RefPtr<VLSequence> showAndPlay;
        RefPtr<VLSequence> burn;
    };
    void makeFires();
    void makeEffectFlags();
    void putOut(Fire& fire);
    std::vector<Fire> mFires;
    std::size_t mNextFire = 0;
    bool mHasLinkedWeapons = false;
};
