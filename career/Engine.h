#pragma once

#include "career/Equipment.h"

// An engine (category 1): its upgrades add top speed and acceleration.
class Engine : public Equipment {
public:
    Engine() = default;

    // The base definition, then the engine category (and its icon when the given one was refused).
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                                    RozaAttributes upgradeStep, int upgradeStepCost);
    // The other's name, rarity, icon, attributes, upgrade step and cost; the id stays 0.
    [[nodiscard]] bool initByCloning(const Equipment& other);
};
