#pragma once

#include "platform/Ref.h"

// One boat: its definition and, for an owned boat, its equipment, lock and records.
class RozaStats : public Ref {
public:
    RozaStats() = default;
};
