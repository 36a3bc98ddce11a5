#pragma once

#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The analytics component's settings, one per process: the switches and user data the facade stores before
// and between sessions, the pause time that decides between resuming and starting anew, the launch options
// and origin sets of every upload body, and two maps kept on disk, the digests of tracked device properties
// and the analytics service's cookies.
//
// The facade writes it from the caller's thread while the analytics queue reads it, so one mutex guards
// every field, and collections are handed out as copies taken under it; a change that reads and writes a
// collection runs as one edit under the mutex (the edit must not call back into the storage's own
// operations from another thread; from its own it may).
//
//     RefPtr<TelemetryGlobalVariableStorage> settings = TelemetryGlobalVariableStorage::sharedInstance();
//     settings->setApiKey(" QH3R PLW8 ");     // "QH3RPLW8"; loads the maps of that key
//     settings->recordOrigin("store", "1.2", {{"campaign", "spring"}});
class TelemetryGlobalVariableStorage : public Ref {
public:
    using Date = TelemetryProtocolData::Date;
    using Data = platform::PropertyValue::Data;
    // Property digest -> value digest (hex text).
    using GlobalsMap = std::map<std::string, std::string, std::less<>>;
    // Bytes in their lexicographic order.
    struct DataLess {
        bool operator()(const Data& a, const Data& b) const;
    };
    // Cookie key -> cookie value, both bytes as the service sent them.
    using CookiesMap = std::map<Data, Data, DataLess>;
    // Key -> what the launch options said under it (mostly a list of strings).
    using LaunchOptions = platform::PropertyValue::Dictionary;
    struct OriginSet {
        std::string originName;
        // "telemetryOriginVersion" and the caller's parameters.
        platform::PropertyValue::Dictionary parameters;
        friend bool operator==(const OriginSet&, const OriginSet&) = default;
    };

    static constexpr int kAgentVersion = 139;
    static constexpr const char* kOriginVersionKey = "telemetryOriginVersion";
    // An origin set holds at most this many parameters, its version included.
    static constexpr std::size_t kMaxOriginParameters = 10;
    static constexpr const char* kGlobalsFileBase = "telemetryPropertiesData";
    static constexpr const char* kCookiesFileBase = "telemetryCkData";

    // Made on first use; `cleanup` lets it go, and the next use makes a fresh one.
    static RefPtr<TelemetryGlobalVariableStorage> sharedInstance();
    static void cleanup();

    TelemetryGlobalVariableStorage();

    bool sessionReportsOnCloseEnabled() const { return read(_sessionReportsOnCloseEnabled); }
    void setSessionReportsOnCloseEnabled(bool enabled) {
        write(_sessionReportsOnCloseEnabled, std::move(enabled));
    }
    bool sessionReportsOnPauseEnabled() const { return read(_sessionReportsOnPauseEnabled); }
    void setSessionReportsOnPauseEnabled(bool enabled) {
        write(_sessionReportsOnPauseEnabled, std::move(enabled));
    }
    bool backgroundSessionEnabled() const { return read(_backgroundSessionEnabled); }
    void setBackgroundSessionEnabled(bool enabled) { write(_backgroundSessionEnabled, std::move(enabled)); }
    bool crashReportingEnabled() const { return read(_crashReportingEnabled); }
    void setCrashReportingEnabled(bool enabled) { write(_crashReportingEnabled, std::move(enabled)); }
    bool eventLoggingEnabled() const { return read(_eventLoggingEnabled); }
    void setEventLoggingEnabled(bool enabled) { write(_eventLoggingEnabled, std::move(enabled)); }
    bool startSessionCalled() const { return read(_startSessionCalled); }
    void setStartSessionCalled(bool called) { write(_startSessionCalled, std::move(called)); }
    bool macAddressEnabled() const { return read(_macAddressEnabled); }
    void setMacAddressEnabled(bool enabled) { write(_macAddressEnabled, std::move(enabled)); }
    bool optOutSessionPending() const { return read(_optOutSessionPending); }
    void setOptOutSessionPending(bool pending) { write(_optOutSessionPending, std::move(pending)); }
    int pauseSecondsBeforeStartingNewSession() const { return read(_pauseSecondsBeforeStartingNewSession); }
    void setPauseSecondsBeforeStartingNewSession(int seconds) {
        write(_pauseSecondsBeforeStartingNewSession, std::move(seconds));
    }
    std::optional<Date> pauseTime() const { return read(_pauseTime); }
    void setPauseTime(std::optional<Date> date) { write(_pauseTime, std::move(date)); }
    std::optional<Date> lastPageViewDate() const { return read(_lastPageViewDate); }
    void setLastPageViewDate(std::optional<Date> date) { write(_lastPageViewDate, std::move(date)); }
    std::optional<std::string> appVersion() const { return read(_appVersion); }
    void setAppVersion(std::optional<std::string> version) { write(_appVersion, std::move(version)); }
    std::optional<std::string> userID() const { return read(_userID); }
    void setUserID(std::optional<std::string> userID) { write(_userID, std::move(userID)); }
    int age() const { return read(_age); }
    void setAge(int years) { write(_age, std::move(years)); }
    std::optional<std::string> gender() const { return read(_gender); }
    void setGender(std::optional<std::string> gender) { write(_gender, std::move(gender)); }

    // The crash reporter made at start when crash reporting was on; null otherwise.
    RefPtr<TelemetryCrashReporting> telemetryCrashReporter() const { return read(_telemetryCrashReporter); }
    void setTelemetryCrashReporter(RefPtr<TelemetryCrashReporting> reporter) {
        write(_telemetryCrashReporter, std::move(reporter));
    }

    std::optional<std::string> apiKey() const;
    // Stores the key without any blank (" ") and loads the two maps of that key from their files.
    void setApiKey(const std::string& key);

    LaunchOptions launchOptions() const;
    void editLaunchOptions(const std::function<void(LaunchOptions&)>& edit);
    std::vector<OriginSet> originSets() const;
    // Refused (NO, logged) for an empty name or more than kMaxOriginParameters parameters with the
    // version; a name recorded before moves to the end with its new version and parameters.
    bool recordOrigin(const std::string& originName, const std::string& originVersion,
                      const platform::PropertyValue::Dictionary& parameters = {});

    GlobalsMap persistentGlobalsMap() const;
    void editPersistentGlobalsMap(const std::function<void(GlobalsMap&)>& edit);
    CookiesMap persistentCookiesMap() const;
    // Returns what the edit returns.
    bool editPersistentCookiesMap(const std::function<bool(CookiesMap&)>& edit);

    // The files of the two maps: "TelemetryFiles/.<base><signed key hash>_139.archive". A missing file is
    // created holding an empty map the first time its path is asked for.
    std::string getPersistentFilePath(const std::string& base) const;
    // The same path for any key, without creating anything.
    static std::string persistentFilePath(std::string_view base, std::string_view apiKey);
    std::string persistentGlobalsFilePath() const { return getPersistentFilePath(kGlobalsFileBase); }
    std::string persistentCookiesFilePath() const { return getPersistentFilePath(kCookiesFileBase); }
    // Reads both maps from their files; an unreadable or missing one starts empty.
    void initPersistentMap();
    // Writes both maps to their files (each atomically; a failure is logged and leaves the file as it was).
    void savePersistentGlobalsToDisk();

    // The maps' stored forms: the globals as a dictionary of strings, the cookies (whose keys are bytes) as
    // {"keys": [data], "objects": [data]}. Reading skips entries of the wrong kind; anything but such a
    // dictionary reads as an empty map.
    static platform::PropertyValue archivedForm(const GlobalsMap& map);
    static platform::PropertyValue archivedForm(const CookiesMap& map);
    static GlobalsMap globalsMapFrom(const platform::PropertyValue& stored);
    static CookiesMap cookiesMapFrom(const platform::PropertyValue& stored);

private:
    template <class T>
    T read(const T& field) const {
        std::lock_guard lock(_mutex);
        return field;
    }
    template <class T>
    void write(T& field, T value) {
        std::lock_guard lock(_mutex);
        field = std::move(value);
    }

    mutable std::recursive_mutex _mutex;
    bool _sessionReportsOnCloseEnabled = true;
    bool _sessionReportsOnPauseEnabled = true;
    bool _backgroundSessionEnabled = false;
    bool _crashReportingEnabled = false;
    bool _eventLoggingEnabled = true;
    bool _startSessionCalled = false;
    bool _macAddressEnabled = true;
    bool _optOutSessionPending = false;
    std::optional<std::string> _apiKey;
    int _pauseSecondsBeforeStartingNewSession = 10;
    std::optional<Date> _pauseTime;
    std::optional<Date> _lastPageViewDate;
    std::optional<std::string> _appVersion;
    std::optional<std::string> _userID;
    int _age = -1;
    std::optional<std::string> _gender;
    RefPtr<TelemetryCrashReporting> _telemetryCrashReporter;
    LaunchOptions _launchOptions;
    std::vector<OriginSet> _originSets;
    GlobalsMap _persistentGlobalsMap;
    CookiesMap _persistentCookiesMap;
};
