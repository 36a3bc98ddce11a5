#pragma once

#include "career/Equipment.h"

// A part of the body (category 2): aerodynamics, armour or wings, whose upgrades add speed, downforce,
// braking or armour.
class Body : public Equipment {
public:
    Body() = default;

    // The base definition, then the body category (and its icon when the given one was refused).
    [[nodiscard]] bool initWithName(std::string name, int rarity, std::string icon, RozaAttributes attributes,
                                    RozaAttributes upgradeStep, int upgradeStepCost);
    // The other's name, rarity, icon, attributes, upgrade step and cost; the id stays 0.
    [[nodiscard]] bool initByCloning(const Equipment& other);
};
