#pragma once

#include "career/Equipment.h"
#include "career/GunAttributes.h"

// A gun (category 3): its gun type names the gun a race fires; its upgrades add to the gun's values, not to
// the boat's attributes.
class Weapon : public Equipment {
public:
    // What a boost can never push the delay between shots below.
    static constexpr float kMinimumRate = 0.01f;

    Weapon() = default;

    // The base definition without attributes, the weapon category (and its icon when the given one was
    // refused), then the gun type, the gun's values, what an upgrade adds to them and its cost. Upgrades
    // up to 5.
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon, int gunType,
                                    GunAttributes gunAttributes, GunAttributes gunUpgradeAttributes,
                                    int upgradeStepCost);

    int gunType() const { return mGunType; }
    const GunAttributes& gunAttributes() const { return mGunAttributes; }
    const GunAttributes& gunUpgradeAttributes() const { return mGunUpgradeAttributes; }

    // Adds the boost to the gun's values; the delay between shots stays above kMinimumRate. Used on the copy
    // of a definition that a computer-driven opponent fires.
    void addBoostStats(const GunAttributes& boost);

private:
    std::int32_t mGunType = 0;
    GunAttributes mGunAttributes;
    GunAttributes mGunUpgradeAttributes;
};
