#pragma once

#include "platform/Ref.h"

// A singleton the shell makes at start-up that holds nothing; its save writes nothing.
class StatsManager : public Ref {
public:
    // Made on first use; it lives for the process.
    static StatsManager* sharedInstance();

    StatsManager() = default;

    void save() const {}
};
