#pragma once

// What the component asks of the system: its version (the emulated one the service kits share) and the
// interface idiom of the device profile.
class BKCompatibility {
public:
    static bool allowedToRun_5_0();
    static bool allowedToRun_6_0();
    static bool isIdiomIPhone();
    static bool isIdiomIPad();
    // Whether `version` is at least `minimum`, comparing dotted numbers part by part ("10.0" > "9.1").
    static bool versionAtLeast(const char* version, const char* minimum);
};
