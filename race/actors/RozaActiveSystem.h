#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

class Ship;

// A boat's active system: equipment the pilot switches on with the second fire control. While on it spends
// energy and gives one effect: a shield that takes every hit, a boost, repair, a stun over the area around
// the boat, or a jump. Energy runs from 0 to 100; the boat's refills (each lap's and the ammunition tiles')
// fill it, capped at 100, and it starts empty. While on it spends its value every 0.25 s (repair every 0.5 s,
// the first use as soon as it is on unless the last one is more recent; a jump spends it once per jump and
// jumps once per switching on), and switches itself off when it runs dry; the update after it goes off takes
// its effect away again.
//
// The boat owns it and updates it from its motion step each frame while it is in action; the system keeps
// only a weak handle on the boat. Its timer counts down the frames' time steps, so a fixed step gives the
// same ticks on every run. It draws nothing itself; the boat shows its effects.
class RozaActiveSystem : public VLNode {
public:
    // The types.
    static constexpr int kShield = 1;
    static constexpr int kBoost = 2;
    static constexpr int kRepair = 3;
    static constexpr int kAreaStun = 4;
    static constexpr int kJump = 5;

    static constexpr float kEnergyMax = 100;
    // Seconds between two uses of energy, and the repair's.
    static constexpr float kUsePeriod = 0.25f;
    static constexpr float kRepairPeriod = 0.5f;
    // Percent of the whole body the repair puts back at each use.
    static constexpr float kRepairPercent = 3;
    // The boost's thrust and top-speed factors.
    static constexpr float kBoostAccel = 4.0f;
    static constexpr float kBoostSpeed = 1.12f;
    // The jump's upward force, in phone units.
    static constexpr float kJumpForce = 300;
    // The player's sounds: the jump, and the loops of repair, boost, area stun and shield.
    static constexpr int kJumpSound = 47;
    static constexpr int kRepairLoop = 48;
    static constexpr int kBoostLoop = 49;
    static constexpr int kAreaStunLoop = 50;
    static constexpr int kShieldLoop = 51;

    // Autoreleased; null, with a log line, for a type outside 1-5 or a value that spends no energy.
    [[nodiscard]] static RozaActiveSystem* systemWithShip(Ship* ship, int type, float primaryValue);
    [[nodiscard]] bool initWithShip(Ship* ship, int type, float primaryValue);
    static bool isKnownType(int type) { return type >= kShield && type <= kJump; }

    // Switches on, only with some energy left.
    void startActivating();
    // Switches off; the next update takes the effect away.
    void stopActivating();
    // Energy over its maximum, 0 to 1.
    float getEnergyFillPercent() const;
    // Adds `percent` of the maximum, capped at the maximum; a refill that is no number or below 0 adds
    // nothing.
    void refillEnergyPercentage(float percent);
    // Spends energy; running dry switches the system off.
    void useEnergy(float amount);
    void update(float dt) override;
    void handleSystem(float dt);
    // Stops the loop and the jump's sound.
    void stopAllSfx();

    Ship* shipOwner() const { return mShipOwner.get(); }
    int type() const { return mType; }
    bool isActive() const { return mIsActive; }
    float currentEnergy() const { return mCurrentEnergy; }
    float energyMax() const { return mEnergyMax; }
    float primaryValue() const { return mPrimaryValue; }
    float timer() const { return mTimer; }
    bool wasJustDeactivated() const { return mWasJustDeactivated; }

private:
    // Whether the timer has run out; a period of whole frames ends on its last frame, whatever the rounding
    // of the time steps' sum.
    bool isDue() const;
    void useTick();
    // The player's boat only: the loop of the type, unless it is already the one playing.
    void loopSound(int soundId) const;
    bool ownerIsPlayer() const;

    WeakRef<Ship> mShipOwner;
    int mType = 0;
    bool mIsActive = false;
    float mCurrentEnergy = 0;
    float mEnergyMax = kEnergyMax;
    float mPrimaryValue = 0;
    float mTimer = 0;
    bool mWasJustDeactivated = false;
};
