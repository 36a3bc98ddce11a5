#pragma once

#include <string>

namespace platform {

// Random identifiers in the platform's text form: version 4, 36 characters, upper-case hex, e.g.
// "1B4E28BA-2FA1-41D2-883F-0016D3CCA427". The bits come from the kernel's random source (getrandom).
class Uuid {
public:
    static std::string generate();
};

} // namespace platform
