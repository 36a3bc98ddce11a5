#pragma once

namespace platform {

// The operating-system version the service kits report and compare against. The kits' rules were written
// for a phone's system whose versions were thresholds of features (storage folders, backup flags, a
// hardware-address identifier that later systems dropped); the kernel's release (6.1 and up) read as such
// a version would switch the old rules on, so the kits see one fixed, modern version instead.
struct SystemVersion {
    static constexpr const char* kEmulated = "7.0";
};

} // namespace platform
