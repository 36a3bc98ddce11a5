#pragma once

#include <cstdint>
#include <string>

// What a boat type is: its number, the tile map it is built from in a race, its name, its class bit, its
// price and whether its guns fire together. A boat that no type was given to holds type -1.
struct RozaInfos {
    std::int32_t rozaType = -1;
    std::string rozaTmxName; // empty when the type has no map
    std::string rozaName;
    std::int32_t rozaClass = 0; // 1 class C, 2 B, 4 A, 8 S
    std::int32_t goldValue = 0;
    bool weaponAreLinked = false;

    friend bool operator==(const RozaInfos&, const RozaInfos&) = default;
};
