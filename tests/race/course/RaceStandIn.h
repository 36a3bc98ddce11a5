#pragma once

#include "race/course/TerrainHost.h"

// The race as the course sees it, for tests and benchmarks: where the hero is, and the coins it counts.
class RaceStandIn : public TerrainHost {
public:
    float heroX() const override { return hero; }
    void addCoin(int n) override { coins += n; }
    License* currentLicense() const override { return license; }

    float hero = 0;
    int coins = 0;
    License* license = nullptr;
};
