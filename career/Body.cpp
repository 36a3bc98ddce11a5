/*
 * Both ways of making a body part go through initInCategory with kBody, which sets the category
 * after the base fields.
 */
#include "career/Body.h"

bool Body::initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                        RozaAttributes upgradeStep, int upgradeStepCost) {
    return initInCategory(kBody, std::move(name), rarity, std::move(icon), attributes, upgradeStep,
                          upgradeStepCost);
}

// The other's category is not read, so any equipment becomes a body part.
bool Body::initByCloning(const Equipment& other) {
    return initInCategory(kBody, other.name(), other.rarity(), other.icon(), other.rozaAttributes(),
                          other.upgradeAttributes(), other.upgradeCost());
}
