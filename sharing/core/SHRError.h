#pragma once

#include <string>

// What went wrong in the sharing kit, as the platform's error objects told it: a domain, a code within it
// and, where there is one, a text for the player.
struct SHRError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;

    friend bool operator==(const SHRError&, const SHRError&) = default;
};
