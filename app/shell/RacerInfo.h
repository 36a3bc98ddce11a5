#pragma once

#include "engine/core/base/VLTypes.h"

#include <string>

class Pilot;
class RozaStats;

// What the screens and the achievements read of a boat of a race, and nothing more: the results grids read
// its kind, pilot, tint, boat type, kills and time; the achievements its counters of the race. The race's
// boats implement it; the widget gallery and the tests bring small racers of their own.
class RacerInfo {
public:
    // The race object kinds a results table tells apart.
    static constexpr int kTypeHero = 1;
    static constexpr int kTypeOpponent = 2;

    // The boat's pixel-map object, through which its definition is read.
    class RozaRef {
    public:
        // The boat's definition; null when it has none.
        virtual RozaStats* stats() const = 0;

    protected:
        RozaRef() = default;
        ~RozaRef() = default;
    };

    // 1 the player's boat, 2 an opponent; anything else is neither.
    virtual int type() const = 0;
    // An opponent's pilot record; null when it has none (and for the player's boat).
    virtual Pilot* pilotInfos() const = 0;
    // The boat's tint.
    virtual vlColor3B color() const = 0;
    // Null when the boat has no pixel-map object.
    virtual RozaRef* getRozaRef() const = 0;
    virtual int killCount() const = 0;
    virtual int crashCount() const = 0;
    virtual int nbSpeedUsed() const = 0;
    virtual int nbPwerUsed() const = 0;
    // The race had guns and this boat never fired.
    virtual bool hasNotFiredInARaceWithGuns() const = 0;
    // The boat's time at the end of the race, as the player reads it.
    virtual std::string formatTotalTime() const = 0;

protected:
    RacerInfo() = default;
    ~RacerInfo() = default;
};
