#pragma once

#include "career/Equipment.h"

// A system that works by itself once installed (category 5), i.e. from its single upgrade on: control in
// the air, larger gains, repair, jamming, faster respawn or stronger power-ups, by a value in the unit of
// its description.
class PassiveSystem : public Equipment {
public:
    // The types.
    static constexpr int kRotationControl = 0;
    static constexpr int kToolGains = 1;
    static constexpr int kCoinGains = 2;
    static constexpr int kRepair = 3;
    static constexpr int kJamming = 4;
    static constexpr int kFasterRespawn = 5;
    static constexpr int kStrongerPowerUps = 6;

    PassiveSystem() = default;

    // The base definition without attributes, then the type and the value, the passive-system category (and
    // its icon when the given one was refused), and the upgrade's cost. One upgrade.
    [[nodiscard]] bool initWith(std::string name, int rarity, std::string icon, int type, float value,
                                int upgradeStepCost);
    // Systems are not cloned: always false.
    [[nodiscard]] bool initByCloning(const Equipment& other);

    int type() const { return mType; }
    float value() const { return mValue; }

private:
    std::int32_t mType = 0;
    float mValue = 0;
};
