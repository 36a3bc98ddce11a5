/*
 * Sets up a passive system on top of the base equipment, whose refusal ends the set-up before the
 * type, value or cost is taken.
 */
#include "career/PassiveSystem.h"

bool PassiveSystem::initWith(std::string name, int rarity, std::string icon, int type, float value,
                             int upgradeStepCost) {
    if (!Equipment::initWithName(std::move(name), rarity, std::move(icon)))
        return false;
    mType = type;
    mValue = value;
    takeCategory(kPassiveSystem);
    mUpgradeStepCost = upgradeStepCost;
    mMaxNumberUpgrade = 1;
    return true;
}

bool PassiveSystem::initByCloning(const Equipment&) {
    return false;
}
