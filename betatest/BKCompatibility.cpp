/*
 * Answers version and idiom questions from the emulated system version and the current device
 * profile. The version answers are computed once and kept; the idiom is read on every call.
 */
#include "betatest/BKCompatibility.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/SystemVersion.h"

#include <cstdlib>

bool BKCompatibility::versionAtLeast(const char* version, const char* minimum) {
    // A part that has run out counts as 0, so "5" against "5.0" compares 5 with 5, then 0 with 0,
    // and passes.
    while (*version || *minimum) {
        char* end = nullptr;
        const long a = *version ? std::strtol(version, &end, 10) : 0;
        version = *version ? end : version;
        const long b = *minimum ? std::strtol(minimum, &end, 10) : 0;
        minimum = *minimum ? end : minimum;
        if (a != b)
            return a > b;
        if (*version == '.')
            ++version;
        if (*minimum == '.')
            ++minimum;
        // strtol does not advance over a non-digit, so going on would loop forever. The parts read
        // so far were equal, hence true: "6.0b" satisfies "6.0".
        if ((*version && (*version < '0' || *version > '9')) ||
            (*minimum && (*minimum < '0' || *minimum > '9')))
            break;
    }
    return true;
}

bool BKCompatibility::allowedToRun_5_0() {
    static const bool allowed = versionAtLeast(platform::SystemVersion::kEmulated, "5.0");
    return allowed;
}

bool BKCompatibility::allowedToRun_6_0() {
    static const bool allowed = versionAtLeast(platform::SystemVersion::kEmulated, "6.0");
    return allowed;
}

bool BKCompatibility::isIdiomIPhone() {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Phone;
}

bool BKCompatibility::isIdiomIPad() {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
}
