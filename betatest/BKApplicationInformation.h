#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class BundleInfo;
}

// The bundle report the component sends to the beta service (in the handshake and at the head of every
// upload), and the gates that follow from how the build was distributed. Everything is computed once and
// kept for the life of the process.
//
// A Linux build has no store receipt or provisioning profile to read: its distribution method is a
// build-time constant, "unknown" (production, with in-app updates and the device identifier allowed).
class BKApplicationInformation {
public:
    static constexpr const char* kDistributionMethod = "unknown";

    struct Gates {
        bool isProduction;
        bool allowInAppUpdate;
        bool allowDeviceIdentifier;
    };
    // "encrypted" (a store build), "ad_hoc", "enterprise", "unknown", "not_encrypted", or none.
    static Gates gatesFor(std::optional<std::string_view> method);

    // "bundle_identifier", "app_name", "app_version", "application_token" (once set), "uuid" and
    // "distribution_method".
    static platform::PropertyValue::Dictionary bundleInformation();
    static void setApplicationToken(std::string token);
    // The executable's build identifier in the UUID form (upper-case, 8-4-4-4-12), when it has one.
    static std::optional<std::string> bundleUUID();
    static std::string getApplicationVersion();
    static std::string getDistributionMethod();
    static bool isProduction();
    static bool allowInAppUpdate();
    static bool allowDeviceIdentifier();

    // The rules on a given bundle: "2.0 (17)", "2.0", "17" or "unknown_version"; the display name, else the
    // name, else the executable, else "Unknown" (logged).
    static std::string applicationVersion(const platform::BundleInfo& bundle);
    static std::string applicationName(const platform::BundleInfo& bundle);
    static platform::PropertyValue::Dictionary bundleInformation(const platform::BundleInfo& bundle,
                                                                 const std::optional<std::string>& token);

    // Tests choose another method, as another build would have it; none restores the build's.
    static void _testSetDistributionMethod(std::optional<std::string> method);
    // No token, the build's method, and the report built anew (BetaKit::_testReset).
    static void _testReset();
};
