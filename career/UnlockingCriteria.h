#pragma once

#include <cstdint>

// How a locked boat type is won: this many career results of at least this trophy (1 bronze, 2 silver,
// 3 gold) in its class. A count of 0 means the type has no such rule.
struct UnlockingCriteria {
    std::int32_t trophyType = 0;
    std::int32_t nbOfTrophyToUnlock = 0;

    friend bool operator==(const UnlockingCriteria&, const UnlockingCriteria&) = default;
};
