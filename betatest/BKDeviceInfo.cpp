/*
 * Gathers what the beta service is told about the device from uname, the environment, the time
 * zone, reachability and the device UID. deviceInformation() builds the report on first request
 * and then returns copies of it, so its system facts stay as they were at that moment, while the
 * separate getters read afresh. Custom environment entries and the device identifier are stored
 * beside the report, so they can be set before or after it exists. When it does exist, their
 * setters patch it and have the event manager drop its cached start data.
 */
#include "betatest/BKDeviceInfo.h"

#include "betatest/BKApplicationInformation.h"
#include "betatest/BKEventManager.h"
#include "betatest/BKReachability.h"
#include "betatest/BK_DeviceUID.h"
#include "platform/core/SystemVersion.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/utsname.h>

using platform::PropertyValue;

namespace {

// The mutex guards all the other fields. `customEnvironment` and `udid` are the source from which
// a newly built report is completed.
struct DeviceState {
    std::mutex mutex;
    std::optional<PropertyValue::Dictionary> report;
    PropertyValue::Dictionary customEnvironment;
    std::optional<std::string> udid;
};

DeviceState& deviceState() {
    static DeviceState instance;
    return instance;
}

// Unset and empty both come back as "", so callers treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "en_US.UTF-8@euro" -> "en_US"; the C and POSIX locales read as American English.
std::string localeName(std::string text) {
    // With neither mark present, find_first_of gives npos and the whole text is kept.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX")
        return "en_US";
    return text;
}

} // namespace

std::string BKDeviceInfo::machine() {
    utsname names{};
    return ::uname(&names) == 0 ? names.machine : "unknown";
}

std::string BKDeviceInfo::architecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "armv7";
#else
    return "unknown";
#endif
}

std::optional<std::string> BKDeviceInfo::carrier() {
    return std::nullopt;
}

std::string BKDeviceInfo::systemName() {
    utsname names{};
    return ::uname(&names) == 0 ? names.sysname : "Linux";
}

std::string BKDeviceInfo::systemVersion() {
    return platform::SystemVersion::kEmulated;
}

std::string BKDeviceInfo::locale() {
    // LC_ALL overrides LANG, and an empty LC_ALL counts as unset.
    const std::string all = environment("LC_ALL");
    return localeName(all.empty() ? environment("LANG") : all);
}

std::string BKDeviceInfo::language() {
    const std::string languages = environment("LANGUAGE");
    // LANGUAGE is a colon-separated list in order of preference: "de:en" gives "de", and
    // "pt_BR:pt" gives "pt_BR" uncut. Without it the locale decides, and there "pt_BR" is cut to
    // "pt".
    const std::string first = languages.substr(0, languages.find(':'));
    if (!first.empty())
        return first;
    const std::string name = locale();
    return name.substr(0, name.find('_'));
}

std::string BKDeviceInfo::timeZoneName() {
    ::tzset();
    // tzset has just filled tzname; entry 0 is the zone's standard-time name, whatever the season.
    return tzname[0] ? tzname[0] : "GMT";
}

long BKDeviceInfo::timeZoneOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Seconds east of UTC, daylight saving included: 3600 for Central Europe in winter, 7200 in
    // summer. It is 0 when the time cannot be converted.
    return ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
}

std::string BKDeviceInfo::orientation(int deviceOrientation) {
    // Orientation codes start at 1, so 3 reads entry 2, "LandscapeLeft"; 0 and 7 are out of range
    // and give "Unknown".
    static const char* const kNames[] = {
        "Portriat", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "FaceUp", "FaceDown"};
    return deviceOrientation >= 1 && deviceOrientation <= 6 ? kNames[deviceOrientation - 1] : "Unknown";
}

std::string BKDeviceInfo::batteryState(int state) {
    switch (state) {
    case 1:
        return "Unplugged";
    case 2:
        return "Charging";
    case 3:
        return "Full";
    default:
        return "Unknown";
    }
}

std::string BKDeviceInfo::connectivityStateForStatus(int reachabilityStatus) {
    switch (reachabilityStatus) {
    case BKReachability::ReachableViaWWAN:
        return "Cellular Active";
    case BKReachability::ReachableViaWiFi:
        return "Wifi Active";
    default:
        return "No Connection";
    }
}

std::string BKDeviceInfo::connectivityState() {
    return connectivityStateForStatus(BKReachability::reachabilityForInternetConnection().status());
}

PropertyValue::Dictionary BKDeviceInfo::deviceInformation() {
    DeviceState& s = deviceState();
    {
        // This lock covers just the look at the cache. The facts below are gathered without it, so
        // a slow lookup does not hold up the setters.
        std::lock_guard lock(s.mutex);
        if (s.report)
            return *s.report;
    }
    PropertyValue::Dictionary report;
    report["system_name"] = systemName();
    report["os_version"] = systemVersion();
    const auto carrierName = carrier();
    // An unknown carrier is sent as a null value under its key, not left out.
    report["carrier"] = carrierName ? PropertyValue(*carrierName) : PropertyValue();
    report["device_model"] = machine();
    report["device_architecture"] = architecture();
    report["firmware"] = "";
    report["locale"] = locale();
    report["language"] = language();
    report["connection_state"] = connectivityState();
    report["time_zone"] = timeZoneName();
    report["time_zone_offset"] = static_cast<std::int64_t>(timeZoneOffset());
    report["open_udid"] = BK_DeviceUID::shared().value();
    // Reading the identifier and custom entries in the same locked section that stores the report
    // means no update is lost: a setter that ran earlier is picked up here, and a later one finds
    // the report and patches it.
    std::lock_guard lock(s.mutex);
    if (s.udid)
        report["udid"] = *s.udid;
    if (!s.customEnvironment.empty())
        report["custom_environment"] = s.customEnvironment;
    // If two threads gathered at once, the first report stored wins and the other is discarded.
    if (!s.report)
        s.report = std::move(report);
    return *s.report;
}

void BKDeviceInfo::addCustomEnvironmentInformation(std::string information, std::string key) {
    DeviceState& s = deviceState();
    bool reported = false;
    {
        std::lock_guard lock(s.mutex);
        // A key given again replaces its earlier value. The report then receives the whole
        // dictionary, not just this entry.
        s.customEnvironment[std::move(key)] = std::move(information);
        reported = s.report.has_value();
        if (reported)
            (*s.report)["custom_environment"] = s.customEnvironment;
    }
    // Done after the lock is released, so the event manager never runs under this mutex.
    if (reported)
        BKEventManager::bustCachedNetworkStartData();
}

void BKDeviceInfo::setDeviceIdentifier(std::string identifier) {
    // Where the gate is closed the identifier is dropped, not kept for later.
    if (!BKApplicationInformation::allowDeviceIdentifier())
        return;
    DeviceState& s = deviceState();
    bool reported = false;
    {
        std::lock_guard lock(s.mutex);
        s.udid = std::move(identifier);
        // Without a report there is nothing to patch or drop; deviceInformation() will add the
        // identifier when it builds one.
        reported = s.report.has_value();
        if (reported)
            (*s.report)["udid"] = *s.udid;
    }
    if (reported)
        BKEventManager::bustCachedNetworkStartData();
}

void BKDeviceInfo::_testReset() {
    DeviceState& s = deviceState();
    std::lock_guard lock(s.mutex);
    // The next deviceInformation() gathers everything again, so a changed environment shows up in
    // it.
    s.report.reset();
    s.customEnvironment.clear();
    s.udid.reset();
}
