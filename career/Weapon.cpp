/*
 * Sets up a gun on top of the base equipment definition and applies boosts to its values.
 */
#include "career/Weapon.h"

bool Weapon::initWithName(std::string name, int rarity, std::string icon, int gunType,
                          GunAttributes gunAttributes, GunAttributes gunUpgradeAttributes,
                          int upgradeStepCost) {
    // The base goes first, and if it refuses, the gun's own fields stay untouched.
    if (!Equipment::initWithName(std::move(name), rarity, std::move(icon)))
        return false;
    takeCategory(kWeapon);
    mGunType = gunType;
    mGunAttributes = gunAttributes;
    mGunUpgradeAttributes = gunUpgradeAttributes;
    mUpgradeStepCost = upgradeStepCost;
    return true;
}

void Weapon::addBoostStats(const GunAttributes& boost) {
    mGunAttributes += boost;
    // A boost may lower the delay, even past zero: a sum of -0.05 becomes 0.01.
    if (mGunAttributes.rate <= kMinimumRate)
        mGunAttributes.rate = kMinimumRate;
}
