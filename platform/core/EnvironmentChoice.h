#pragma once

#include <initializer_list>

namespace platform {

// The simulated services' switches: which of a few words an environment variable holds.
class EnvironmentChoice {
public:
    // The index of the variable's value among `choices`, counted from 1; 0 when it is unset or empty. Any
    // other value gives 0 and is logged once per variable, with what 0 means (`otherwise`).
    static int of(const char* variable, std::initializer_list<const char*> choices, const char* otherwise);
};

} // namespace platform
