/*
 * Both ways of making a brake hand their values to initInCategory with kBrake, which runs the base
 * set-up and then sets the category.
 */
#include "career/Brake.h"

bool Brake::initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                         RozaAttributes upgradeStep, int upgradeStepCost) {
    return initInCategory(kBrake, std::move(name), rarity, std::move(icon), attributes, upgradeStep,
                          upgradeStepCost);
}

// Whatever category the other has, the copy is a brake.
bool Brake::initByCloning(const Equipment& other) {
    return initInCategory(kBrake, other.name(), other.rarity(), other.icon(), other.rozaAttributes(),
                          other.upgradeAttributes(), other.upgradeCost());
}
