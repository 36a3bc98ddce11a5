#pragma once

#include "platform/Ref.h"

// One racing-licence test with its medal times and best time.
class License : public Ref {
public:
    License() = default;
};
