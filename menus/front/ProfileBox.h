#pragma once

#include "platform/Ref.h"

#include <string>

// A save-profile slot of the profile screen, as far as the start-up asks about slots: the name a profile
// goes by and whether its slot is in use.
class ProfileBox : public Ref {
public:
    // The name stored for the profile (its "name" under the profile's cloud-mirrored prefix); "--" when
    // there is none, it is empty or it is not text.
    static std::string profileName(int profile);
    // Slot 0 is always in use; another slot is in use when its profile has a name.
    static bool checkIfUsed(int profile);
};
