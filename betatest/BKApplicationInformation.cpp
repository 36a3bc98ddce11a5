/*
 * Describes the running build to the beta service and derives the feature gates from its
 * distribution method. The report is built on first request from the main bundle, the executable's
 * build id and the application token, then copied out of a cache. A token that arrives after that
 * is patched into the cached report, and the event manager is told to drop the start data it made
 * from the old one. Token, report and the tests' method override share one mutex, which is
 * released while the report is being built.
 */
#include "betatest/BKApplicationInformation.h"

#include "betatest/BKEventManager.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/BundleInfo.h"

#include <cstdio>
#include <cstring>
#include <link.h>
#include <mutex>

using platform::BundleInfo;
using platform::PropertyValue;

namespace {

// The mutex guards the three optionals. An empty `report` means it is still to be built, an empty
// `methodOverride` that kDistributionMethod applies.
struct ApplicationState {
    std::mutex mutex;
    std::optional<std::string> token;
    std::optional<PropertyValue::Dictionary> report;
    std::optional<std::string> methodOverride;
};

ApplicationState& applicationState() {
    static ApplicationState instance;
    return instance;
}

// The GNU build-id note of the main executable (the first object dl_iterate_phdr lists).
int readBuildId(dl_phdr_info* info, std::size_t, void* out) {
    // `out` stays empty when no suitable note is found. Both returns are non-zero, which is what
    // makes dl_iterate_phdr stop after this first object.
    auto* result = static_cast<std::optional<std::string>*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        // p_vaddr is relative to where the object was loaded, so a position-independent executable
        // needs dlpi_addr added.
        const auto* note = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + header.p_vaddr);
        std::size_t offset = 0;
        // Goes on while a whole note header still fits in the segment.
        while (offset + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
            ElfW(Nhdr) entry;
            std::memcpy(&entry, note + offset, sizeof entry);
            const std::size_t nameAt = offset + sizeof entry;
            // Name and descriptor are padded to 4 bytes: a size of 4 stays 4, while 5 takes up 8.
            const std::size_t descAt = nameAt + ((entry.n_namesz + 3) & ~3u);
            // Note types are numbered per owner, so the name must match too, its terminating zero
            // included (4 bytes). At least 16 descriptor bytes are needed because 16 are printed;
            // a 20-byte id loses its last 4.
            if (entry.n_type == NT_GNU_BUILD_ID && entry.n_namesz == 4 &&
                std::memcmp(note + nameAt, "GNU", 4) == 0 && entry.n_descsz >= 16) {
                const std::uint8_t* id = note + descAt;
                // 32 hex digits, 4 hyphens and the terminating zero make 37.
                char text[37];
                std::snprintf(text, sizeof text,
                              "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", id[0],
                              id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
                              id[12], id[13], id[14], id[15]);
                *result = text;
                return 1;
            }
            // With a 12-byte header at offset 0, a 4-byte name and a 20-byte descriptor, the
            // descriptor starts at 16 and the next note at 36.
            offset = descAt + ((entry.n_descsz + 3) & ~3u);
        }
    }
    return 1; // the main executable only
}

} // namespace

BKApplicationInformation::Gates BKApplicationInformation::gatesFor(std::optional<std::string_view> method) {
    // An empty optional compares unequal to any text, so "none" falls through to the last return
    // without a test of its own.
    if (method == "ad_hoc" || method == "enterprise")
        return {false, true, true};
    if (method == "unknown")
        return {true, true, true};
    return {true, false, false}; // "encrypted", "not_encrypted", none
}

std::string BKApplicationInformation::applicationVersion(const BundleInfo& bundle) {
    const auto shortVersion = bundle.shortVersion();
    const auto version = bundle.version();
    if (shortVersion && version)
        return *shortVersion + " (" + *version + ")";
    if (shortVersion)
        return *shortVersion;
    if (version)
        return *version;
    return "unknown_version";
}

std::string BKApplicationInformation::applicationName(const BundleInfo& bundle) {
    // The test is for presence, not content: a display name that is present but empty would still
    // win over the later ones.
    for (const auto& name : {bundle.displayName(), bundle.name(), bundle.executable()})
        if (name)
            return *name;
    bk_log_string(
        "BetaKit: Unable to find the application name. To resolve set CFBundleIdentifier, CFBundleName "
        "or CFBundleExecutable");
    return "Unknown";
}

PropertyValue::Dictionary
BKApplicationInformation::bundleInformation(const BundleInfo& bundle,
                                            const std::optional<std::string>& token) {
    PropertyValue::Dictionary report;
    // Identifier, token and uuid are left out when there is no value; the other keys are set on
    // every path.
    if (const auto identifier = bundle.identifier())
        report["bundle_identifier"] = *identifier;
    report["app_name"] = applicationName(bundle);
    report["app_version"] = applicationVersion(bundle);
    if (token)
        report["application_token"] = *token;
    if (const auto uuid = bundleUUID())
        report["uuid"] = *uuid;
    report["distribution_method"] = getDistributionMethod();
    return report;
}

PropertyValue::Dictionary BKApplicationInformation::bundleInformation() {
    ApplicationState& s = applicationState();
    std::optional<std::string> token;
    {
        std::lock_guard lock(s.mutex);
        if (s.report)
            return *s.report;
        token = s.token;
    }
    // Must run with the mutex released: it calls getDistributionMethod, which takes the same
    // non-recursive mutex.
    PropertyValue::Dictionary report = bundleInformation(BundleInfo::main(), token);
    std::lock_guard lock(s.mutex);
    // Another thread may have stored its report while this one was being built; the first one
    // stored is kept.
    if (!s.report)
        s.report = std::move(report);
    else if (s.token)
        (*s.report)["application_token"] = *s.token;
    // The copy handed to the caller is made before the lock goes.
    return *s.report;
}

void BKApplicationInformation::setApplicationToken(std::string token) {
    ApplicationState& s = applicationState();
    // Carries the answer out of the locked scope, so that the event manager is called without the
    // mutex held.
    bool reported = false;
    {
        std::lock_guard lock(s.mutex);
        s.token = std::move(token);
        reported = s.report.has_value();
        if (reported)
            (*s.report)["application_token"] = *s.token;
    }
    // Queue files to come carry the new token in their head.
    if (reported)
        BKEventManager::bustCachedNetworkStartData();
}

std::optional<std::string> BKApplicationInformation::bundleUUID() {
    // The program headers are walked once and the result, even "no id", is kept; _testReset does
    // not clear it.
    static const std::optional<std::string> uuid = [] {
        std::optional<std::string> id;
        dl_iterate_phdr(&readBuildId, &id);
        return id;
    }();
    return uuid;
}

std::string BKApplicationInformation::getApplicationVersion() {
    static const std::string version = applicationVersion(BundleInfo::main());
    return version;
}

std::string BKApplicationInformation::getDistributionMethod() {
    ApplicationState& s = applicationState();
    std::lock_guard lock(s.mutex);
    return s.methodOverride.value_or(kDistributionMethod);
}

bool BKApplicationInformation::isProduction() {
    return gatesFor(getDistributionMethod()).isProduction;
}

bool BKApplicationInformation::allowInAppUpdate() {
    return gatesFor(getDistributionMethod()).allowInAppUpdate;
}

bool BKApplicationInformation::allowDeviceIdentifier() {
    return gatesFor(getDistributionMethod()).allowDeviceIdentifier;
}

void BKApplicationInformation::_testReset() {
    ApplicationState& s = applicationState();
    std::lock_guard lock(s.mutex);
    s.token.reset();
    s.report.reset();
    s.methodOverride.reset();
}

void BKApplicationInformation::_testSetDistributionMethod(std::optional<std::string> method) {
    ApplicationState& s = applicationState();
    std::lock_guard lock(s.mutex);
    s.methodOverride = std::move(method);
    // The report contains the method, so it has to be rebuilt. The gates need no such step, as
    // they are worked out from the method on every call.
    s.report.reset();
}
