/*
 * Fills in an active system once the base class has accepted the name, rarity and icon; if it
 * refuses, the fields here stay untouched.
 */
#include "career/ActiveSystem.h"

bool ActiveSystem::initWith(std::string name, int rarity, std::string icon, int type, int upgradeStepCost,
                            float primaryValue) {
    if (!Equipment::initWithName(std::move(name), rarity, std::move(icon)))
        return false;
    takeCategory(kActiveSystem);
    mType = type;
    mPrimaryValue = primaryValue;
    mUpgradeStepCost = upgradeStepCost;
    mMaxNumberUpgrade = 1;
    return true;
}

bool ActiveSystem::initByCloning(const Equipment&) {
    return false;
}
