#pragma once

#include "platform/core/Ref.h"

// The place kept for play statistics, which the career records elsewhere (per boat and track, BestStat):
// a singleton the shell makes at start-up that holds nothing; its save writes nothing.
class StatsManager : public Ref {
public:
    // Made on first use; it lives for the process.
    static StatsManager* sharedInstance();

    StatsManager() = default;

    void save() const {}
};
