#pragma once

#include "platform/Ref.h"

// The game's configuration of the sharing kit, handed to the kit once at start-up.
class SharingPUConfigurator : public Ref {
public:
    // A new configurator, owned by the caller.
    SharingPUConfigurator() = default;
};
