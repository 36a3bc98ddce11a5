/*
 * Checks what the kit reports about the application, the device and the network, and what each
 * distribution method permits. Bundle facts are read from property lists written for the test,
 * while the gates, the reachability rule and the version comparison are tried as plain functions
 * over tables of cases. The distribution method and the device report are static: a test that
 * changes them resets them at its end, or later tests would see its values.
 */
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKCompatibility.h"
#include "betatest/BKCrypto.h"
#include "betatest/BKDeviceInfo.h"
#include "betatest/BKReachability.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BundleInfo.h"
#include "platform/core/NetworkReachability.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using platform::PropertyValue;

namespace {

// The file name is fixed, so a second call with the same folder replaces the first list. The check
// is an EXPECT because an ASSERT cannot be used in a function that returns a value.
platform::BundleInfo bundleWith(const TempDir& dir, const PropertyValue::Dictionary& keys) {
    const std::string path = dir.path("Info.plist");
    EXPECT_TRUE(platform::AtomicFile::write(path, *PropertyValue(keys).toBinaryPlist()));
    return platform::BundleInfo(path);
}

} // namespace

TEST(BKApplicationInformation, VersionAndNameFallBackAsTheServiceExpects) {
    struct Case {
        PropertyValue::Dictionary keys;
        const char* version;
        const char* name;
    };
    // With both version keys the build number follows in brackets, as in "2.0 (17)"; with one key,
    // that value stands alone. The name comes from the display name, the bundle name or the
    // executable, whichever is there, and fixed words fill in when nothing is.
    const std::vector<Case> cases = {
        {{{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", "17"}, {"CFBundleDisplayName", "Wake"}},
         "2.0 (17)",
         "Wake"},
        {{{"CFBundleShortVersionString", "2.0"}, {"CFBundleName", "Loop"}}, "2.0", "Loop"},
        {{{"CFBundleVersion", "17"}, {"CFBundleExecutable", "wakeloop"}}, "17", "wakeloop"},
        {{}, "unknown_version", "Unknown"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no keys are left over from the case before.
        TempDir dir;
        const platform::BundleInfo bundle = bundleWith(dir, c.keys);
        EXPECT_EQ(BKApplicationInformation::applicationVersion(bundle), c.version);
        EXPECT_EQ(BKApplicationInformation::applicationName(bundle), c.name);
    }
    TempDir dir;
    const auto report = BKApplicationInformation::bundleInformation(
        bundleWith(dir, {{"CFBundleIdentifier", "net.wakeloop.game"}}), std::string("token"));
    EXPECT_EQ(report.at("bundle_identifier"), PropertyValue("net.wakeloop.game"));
    EXPECT_EQ(report.at("application_token"), PropertyValue("token"));
    EXPECT_EQ(report.at("distribution_method"), PropertyValue("unknown"));
}

TEST(BKApplicationInformation, DistributionGates) {
    struct Case {
        std::optional<std::string_view> method;
        bool production, updates, identifier;
    };
    // Production and in-app updates are not simply opposites: "unknown" has both. A missing method
    // is treated like "encrypted", the strict side, with no updates and no device identifier.
    const std::vector<Case> cases = {
        {"encrypted", true, false, false},     {"ad_hoc", false, true, true},
        {"enterprise", false, true, true},     {"unknown", true, true, true},
        {"not_encrypted", true, false, false}, {std::nullopt, true, false, false},
    };
    for (const Case& c : cases) {
        const auto gates = BKApplicationInformation::gatesFor(c.method);
        EXPECT_EQ(gates.isProduction, c.production) << c.method.value_or("none");
        EXPECT_EQ(gates.allowInAppUpdate, c.updates) << c.method.value_or("none");
        EXPECT_EQ(gates.allowDeviceIdentifier, c.identifier) << c.method.value_or("none");
    }
    // Asked without a test override, so these lines depend on how the build itself is set up.
    EXPECT_EQ(BKApplicationInformation::getDistributionMethod(), "unknown") << "this build's";
    EXPECT_TRUE(BKApplicationInformation::isProduction());
    EXPECT_TRUE(BKApplicationInformation::allowInAppUpdate());
}

TEST(BKDeviceInfo, ADeviceIdentifierIsTakenOnlyWhereAllowed) {
    for (const auto& [method, taken] : {std::pair{"encrypted", false}, std::pair{"ad_hoc", true}}) {
        BKApplicationInformation::_testSetDistributionMethod(method);
        // The report is kept once built, so it is cleared after the method changes and before the
        // first one is taken.
        BKDeviceInfo::_testReset();
        const auto before = BKDeviceInfo::deviceInformation();
        BKDeviceInfo::setDeviceIdentifier("tester-42");
        const auto after = BKDeviceInfo::deviceInformation();
        EXPECT_EQ(after.contains("udid"), taken) << method;
        // A refused identifier must leave the report exactly as it was, not just without this key.
        if (!taken) {
            EXPECT_EQ(after, before) << method;
        }
    }
    BKApplicationInformation::_testSetDistributionMethod(std::nullopt);
    BKDeviceInfo::_testReset();
}

TEST(BKDeviceInfo, ReportsTheEmulatedSystemAndTheHostsEnvironment) {
    BKDeviceInfo::_testReset();
    // The value comes first and the key second; the report shows "blue" under "team".
    BKDeviceInfo::addCustomEnvironmentInformation("blue", "team");
    const auto report = BKDeviceInfo::deviceInformation();
    EXPECT_EQ(report.at("os_version"), PropertyValue("7.0"));
    // The key is present with a null value. A missing key would make at throw.
    EXPECT_TRUE(report.at("carrier").isNull());
    EXPECT_EQ(report.at("firmware"), PropertyValue(""));
    EXPECT_EQ(report.at("open_udid").string()->size(), 40u);
    EXPECT_EQ(report.at("custom_environment"), PropertyValue(PropertyValue::Dictionary{{"team", "blue"}}));
    EXPECT_EQ(BKDeviceInfo::deviceInformation(), report) << "kept, not rebuilt";
    BKDeviceInfo::_testReset();
}

TEST(BKDeviceInfo, WordTables) {
    EXPECT_EQ(BKDeviceInfo::orientation(1), "Portriat");
    EXPECT_EQ(BKDeviceInfo::orientation(4), "LandscapeRight");
    // Numbers without a word of their own give "Unknown" instead of failing, here 7 for the
    // orientation and 0 for the battery.
    EXPECT_EQ(BKDeviceInfo::orientation(7), "Unknown");
    EXPECT_EQ(BKDeviceInfo::batteryState(2), "Charging");
    EXPECT_EQ(BKDeviceInfo::batteryState(0), "Unknown");
    // These are the numbers statusForFlags returns: 0 for none, 1 for Wi-Fi, 2 for cellular.
    EXPECT_EQ(BKDeviceInfo::connectivityStateForStatus(2), "Cellular Active");
    EXPECT_EQ(BKDeviceInfo::connectivityStateForStatus(1), "Wifi Active");
    EXPECT_EQ(BKDeviceInfo::connectivityStateForStatus(0), "No Connection");
}

TEST(BKReachability, StatusRuleOverThePlatformsFlags) {
    using F = platform::NetworkReachability;
    const BKReachability internet = BKReachability::reachabilityForInternetConnection();
    const BKReachability wifi = BKReachability::reachabilityForLocalWiFi();
    // Being reachable is not enough when a connection must first be made. It still counts if
    // traffic brings the connection up by itself, but not if the user has to step in, as the last
    // internet case shows.
    EXPECT_EQ(internet.statusForFlags(0), 0);
    EXPECT_EQ(internet.statusForFlags(F::Reachable), 1);
    EXPECT_EQ(internet.statusForFlags(F::Reachable | F::IsWWAN), 2);
    EXPECT_EQ(internet.statusForFlags(F::Reachable | F::ConnectionRequired), 0);
    EXPECT_EQ(internet.statusForFlags(F::Reachable | F::ConnectionRequired | F::ConnectionOnTraffic), 1);
    EXPECT_EQ(internet.statusForFlags(F::Reachable | F::ConnectionRequired | F::ConnectionOnDemand |
                                      F::InterventionRequired),
              0);
    // For local Wi-Fi plain reachability does not count; the address must be directly on the
    // network.
    EXPECT_EQ(wifi.statusForFlags(F::Reachable), 0);
    EXPECT_EQ(wifi.statusForFlags(F::Reachable | F::IsDirect), 1);
}

TEST(BKCrypto, Sha1InLowerCaseHex) {
    // A missing text still gives a full digest of 40 digits and not an empty result.
    EXPECT_EQ(BKCrypto::sha1(std::nullopt), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(BKCrypto::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(BKCompatibility, ComparesVersionsNumerically) {
    EXPECT_TRUE(BKCompatibility::allowedToRun_5_0());
    EXPECT_TRUE(BKCompatibility::allowedToRun_6_0());
    // Compared as text, "10.0" would sort before "9.1".
    EXPECT_TRUE(BKCompatibility::versionAtLeast("10.0", "9.1"));
    EXPECT_FALSE(BKCompatibility::versionAtLeast("5.1", "6.0"));
    // A part left out counts as zero, so "6" and "6.0" are equal.
    EXPECT_TRUE(BKCompatibility::versionAtLeast("6", "6.0"));
}
