#pragma once

#include "career/Equipment.h"

// A brake (category 0): its upgrades add braking.
class Brake : public Equipment {
public:
    Brake() = default;

    // The base definition, then the brake category (and its icon when the given one was refused).
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                                    RozaAttributes upgradeStep, int upgradeStepCost);
    // The other's name, rarity, icon, attributes, upgrade step and cost; the id stays 0.
    [[nodiscard]] bool initByCloning(const Equipment& other);
};
