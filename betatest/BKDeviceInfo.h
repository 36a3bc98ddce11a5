#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>

// The device report the component sends to the beta service: the system, the machine, the locale and time
// zone, the connection, the open device identifier, and what the host added. Built once and kept; a new
// device identifier or custom environment replaces it with an updated copy.
//
// Linux has no carrier (null), no vendor identifier for this kit and no firmware version (""); the system
// is reported as the emulated version the service kits share.
class BKDeviceInfo {
public:
    static platform::PropertyValue::Dictionary deviceInformation();
    static void addCustomEnvironmentInformation(std::string information, std::string key);
    // Taken only where the distribution allows a device identifier.
    static void setDeviceIdentifier(std::string identifier);

    static std::string machine();      // uname's machine, as "x86_64"
    static std::string architecture(); // the executable's processor
    static std::optional<std::string> carrier();
    static std::string systemName();
    static std::string systemVersion();
    static std::string locale();   // from LANG: "en_US"
    static std::string language(); // the first of LANGUAGE, else LANG's language: "en"
    static std::string timeZoneName();
    static long timeZoneOffset(); // seconds east of GMT
    static std::string connectivityState();

    // The word tables of the original reports, "Portriat" spelled as the service knows it.
    static std::string orientation(int deviceOrientation);
    static std::string batteryState(int state);
    static std::string connectivityStateForStatus(int reachabilityStatus);

    // Drops the kept report (and the custom environment and identifier), so the next one is built anew.
    static void _testReset();
};
