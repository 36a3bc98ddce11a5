#pragma once

#include "platform/Ref.h"

// One career event with its race, prizes, best place and lock.
class Event : public Ref {
public:
    Event() = default;
};
