/*
 * Both ways of making an engine pass kEngine to initInCategory, so the category comes from this
 * class and not from the caller.
 */
#include "career/Engine.h"

bool Engine::initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                          RozaAttributes upgradeStep, int upgradeStepCost) {
    return initInCategory(kEngine, std::move(name), rarity, std::move(icon), attributes, upgradeStep,
                          upgradeStepCost);
}

// The other's category is ignored: a copied brake becomes an engine.
bool Engine::initByCloning(const Equipment& other) {
    return initInCategory(kEngine, other.name(), other.rarity(), other.icon(), other.rozaAttributes(),
                          other.upgradeAttributes(), other.upgradeCost());
}
