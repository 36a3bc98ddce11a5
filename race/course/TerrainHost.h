#pragma once

class License;

// What the course asks of the race it stands in: where the player's boat is, where collected coins go,
// and which licence test runs. The race's game layer implements it; the course holds it unowned.
class TerrainHost {
public:
    virtual ~TerrainHost() = default;
    // The course x of the player's boat.
    virtual float heroX() const = 0;
    // Adds n to the race's collected coins.
    virtual void addCoin(int n) = 0;
    // The licence under test; null outside licence tests.
    virtual License* currentLicense() const = 0;
};
