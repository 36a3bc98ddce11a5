/*
 * Builds the fixed device profiles by kind or by name and holds the process-wide one behind a
 * mutex. That one is Retina until `setCurrent` replaces it.
 */
#include "platform/core/DeviceProfile.h"

#include <mutex>

namespace platform {

// Fields a case leaves out keep their defaults from the class, so only Tablet changes the idiom.
// Retina's 480 by 320 points at scale 2 give 960 by 640 pixels.
DeviceProfile DeviceProfile::forKind(Kind kind) {
    DeviceProfile p;
    p.kind = kind;
    switch (kind) {
    case Kind::Phone:
        p.name = "phone", p.widthPoints = 480, p.heightPoints = 320, p.screenScale = 1;
        break;
    case Kind::Retina:
        p.name = "retina", p.widthPoints = 480, p.heightPoints = 320, p.screenScale = 2;
        break;
    case Kind::Retina4:
        p.name = "retina4", p.widthPoints = 568, p.heightPoints = 320, p.screenScale = 2;
        break;
    case Kind::Tablet:
        p.name = "tablet", p.widthPoints = 1024, p.heightPoints = 768, p.screenScale = 1;
        p.idiom = Idiom::Pad;
        break;
    }
    return p;
}

std::optional<DeviceProfile> DeviceProfile::named(const std::string& name) {
    // The match is exact, including case. A new kind must join this list to be found by name.
    for (Kind kind : {Kind::Phone, Kind::Retina, Kind::Retina4, Kind::Tablet}) {
        DeviceProfile p = forKind(kind);
        if (p.name == name)
            return p;
    }
    return std::nullopt;
}

namespace {
std::mutex profileMutex;
DeviceProfile& storedProfile() {
    static DeviceProfile profile = DeviceProfile::forKind(DeviceProfile::Kind::Retina);
    return profile;
}
} // namespace

const DeviceProfile& DeviceProfile::current() {
    std::lock_guard lock(profileMutex);
    return storedProfile();
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    std::lock_guard lock(profileMutex);
    storedProfile() = profile;
}

} // namespace platform
