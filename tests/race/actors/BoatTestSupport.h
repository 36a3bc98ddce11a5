#pragma once

#include "career/RozaStats.h"
#include "platform/core/RefPtr.h"
#include "race/actors/Projectile.h"
#include "race/actors/Ship.h"

#include <vector>

// The fixed step of a headless run, and the water line the tests' boats float on.
inline constexpr float kDt = 1.0f / 60;
inline constexpr float kWater = 100;

// The record of a boat of `type` with every readable stat at `stat` and no equipment; null when it cannot be
// made.
inline RefPtr<RozaStats> recordWithEveryStat(int type, float stat) {
    RozaInfos infos;
    infos.rozaType = type;
    infos.rozaTmxName = *RozaStats::tmxNameForRozaType(type);
    RefPtr<RozaStats> record = RefPtr<RozaStats>::make();
    return record->initWithInfos(infos, {stat, stat, stat, stat, stat}, false) ? record : nullptr;
}

// Lets a test's boats go as a race does at its end: each boat's body leaves the world (before the world
// goes) and its actions and timers stop; then the boats' and the shots' shared batches go.
template <class Boat>
void releaseBoats(std::vector<RefPtr<Boat>>& boats) {
    for (const RefPtr<Boat>& boat : boats) {
        boat->destroyBody();
        boat->cleanup();
    }
    boats.clear();
    Ship::CleanBatchNode();
    Projectile::CleanBatchNode();
}
