#pragma once

#include "career/Equipment.h"

// A system the player switches on in a race (category 4): a shield, a boost, a repair, a stun or a jump,
// each using energy. It has a single upgrade, which a race reads as installed.
class ActiveSystem : public Equipment {
public:
    // The types.
    static constexpr int kShield = 1;
    static constexpr int kBoost = 2;
    static constexpr int kRepair = 3;
    static constexpr int kStun = 4;
    static constexpr int kJump = 5;

    ActiveSystem() = default;

    // The base definition without attributes, the active-system category (and its icon when the given one
    // was refused), then the type, the value (the energy it uses) and the upgrade's cost. One upgrade.
    [[nodiscard]] bool initWith(std::string name, int rarity, std::string icon, int type, int upgradeStepCost,
                                float primaryValue);
    // Systems are not cloned: always false.
    [[nodiscard]] bool initByCloning(const Equipment& other);

    int type() const { return mType; }
    float primaryValue() const { return mPrimaryValue; }

private:
    std::int32_t mType = 0;
    float mPrimaryValue = 0;
};
