#pragma once

#include "analytics/telemetry/TelemetryError.h"
#include "analytics/telemetry/TelemetryEvent.h"
#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

class TelemetryImpl;

namespace platform {
class DispatchQueue;
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// One analytics session: a span of use from a start to an end, with pauses in the background, and the
// events and errors reported in it within fixed limits. Its operations run one at a time on the analytics
// queue, so it takes no lock of its own.
//
// While it runs it is kept in the current-session file, so that a run that dies leaves it for the next
// start, which saves it (as crashed, with the crash report, when one was left). When it ends or is replaced
// its record joins the saved sessions (at most 50, oldest dropped first), which the next upload takes.
//
// Events recorded while the session is paused wait in the pending log: a resume takes them all into the
// log; a replacement of the session takes those started before the return to the foreground, and the rest
// go on to the next session. Whenever a limit drops an event the log is marked incomplete, so the service
// knows it lacks some.
//
//     RefPtr<TelemetrySession> session = TelemetrySession::sessionWithApiKey(key,
//     TelemetryProtocolData::now()); session->recordEvent("race", {{"track", 4}}, true);   // timed
//     session->endTimedEvent("race", {{"place", 1}});
//     session->recordError("Uncaught", "Crash!", &exception, liveReport);
//     session->pauseSession();   // ... and later resumeSession(), archiveSession() or endSession()
class TelemetrySession : public Ref {
public:
    using Date = TelemetryProtocolData::Date;
    using Data = TelemetryProtocolData::Data;
    using EventCounts = std::map<std::string, std::int32_t, std::less<>>;
    using SessionParams = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* kClassName = "TelemetrySession";
    // The bases of the saved-sessions and current-session files' names.
    static constexpr const char* kStoredFileBase = "telemetryStored";
    static constexpr const char* kCurrentFileBase = "telemetryCurrent";
    static constexpr std::size_t kMaxEventNames = 100;
    static constexpr std::size_t kMaxLoggedEvents = 1000;
    static constexpr std::size_t kMaxErrors = 10;
    // A session has some twenty parameters; a stored one with more than this is damaged, and the rest are
    // dropped so that the record's counts stay in their fields.
    static constexpr std::size_t kMaxSessionParams = 100;
    static constexpr int kSerializationVersion = 2;
    static constexpr int kAgentVersion = 139;
    static constexpr int kDefaultMaxSessions = 50;
    // Page views closer together than this count once.
    static constexpr double kPageViewDebounceSeconds = 0.3;
    // How long after the time within which a return resumes a paused session its upload at the pause waits,
    // so that a return and that upload never meet.
    static constexpr double kPauseUploadMarginSeconds = 1.0;
    enum Gender { GenderUnknown = -1, GenderFemale = 0, GenderMale = 1 };
    enum Phase { PhaseStart = 0, PhaseEnd = 1 };

    // Registers the archived classes (sessions, events and errors) with the archive's class registry.
    static void registerCoders();

    // --- Class operations ---
    // The published session of the process, the TelemetryImpl proxy that runs this class's operations on
    // its queue: made and given the key (a new session) by the set-up; null before it and after `cleanup`,
    // which also waits for the queue and lets the upload sender go.
    static RefPtr<TelemetryImpl> setupCurrentSessionWithKey(const std::optional<std::string>& apiKey);
    static RefPtr<TelemetryImpl> currentSession();
    static void cleanup();
    // The session that starts now: a session the current-session file still holds (a run that neither
    // ended nor was replaced) is saved first, as crashed with its report when the crash reporter left one;
    // then the file goes and the new session is made from the key and the settings' application version.
    static RefPtr<TelemetrySession> sessionWithApiKey(const std::string& apiKey,
                                                      std::optional<Date> startTime);
    // "139" and "Telemetry_iOS_139_5.3.0".
    static std::string getAgentVersion();
    static std::string getAgentVersionWithBuild();
    // The saved session records, oldest first: an unreadable file reads as none.
    static platform::PropertyValue::Array savedSessions();
    // NO (logged) when the file cannot be written; it then holds what it held.
    static bool setSavedSessions(const platform::PropertyValue::Array& sessions);
    static void addToSavedSessions(TelemetrySession& session);
    // Drops the oldest records beyond the maximum.
    static void removeOldSessionsIfNecessary(platform::PropertyValue::Array& sessions);
    static void setMaxSessions(int maximum);
    static int maxSessions();
    // "TelemetryFiles/.telemetryStored<signed key hash>_139.archive", of the settings' API key.
    static std::string sessionsFilePath();
    // "TelemetryFiles/.telemetryCurrent<signed key hash>_139.archive".
    static std::string currentSessionFilePath();
    static void removeCurrentSessionFile();
    // "TelemetryFiles/.initialTimestamp<signed key hash>.archive", moved from the older folder when there.
    static std::string initialTimestampFilePath();
    static std::string oldInitialTimestampFilePathUptilAgentVersion109();
    // Three decimals, cut toward zero.
    static double reduceLocationPrecision(double degrees);

    TelemetrySession();
    void initWithAPIKey(const std::string& apiKey, std::optional<std::string> appVersion,
                        std::optional<Date> startDate);
    // The session that replaces this one: it takes over this one's pending events (with fresh ids), and the
    // errors reported after the pause's upload took this one, and starts no later than the earliest of them.
    RefPtr<TelemetrySession> sessionWithNewEventsWithApiKey(const std::string& apiKey,
                                                            std::optional<Date> startTime);
    void resetSessionData();

    // --- Lifecycle ---
    // Finishes the session for now and keeps it in its file. With reports on pause it is uploaded (with the
    // saved ones) once it can no longer resume, on the calling queue's clock: when the settings' continue
    // interval and kPauseUploadMarginSeconds have passed without a resume, a replacement or an end. An
    // upload at the pause itself would send it a second time at its end after a resume.
    void pauseSession();
    void markSessionAsResuming();
    // Adds the time paused, and takes the pending events into the log. A session its pause's upload took is
    // not resumed: what comes after waits for the session that takes its place.
    void resumeSession();
    // Saves the session when it is replaced, unless its upload at the pause already took it: then what was
    // reported in the background since stays for the replacement (`sessionWithNewEventsWithApiKey`).
    void archiveSession();
    // Finishes, uploads with reports on close, saves it when that upload could not be stored, and lets its
    // file go. A session its pause's upload took is not sent again: what was reported since goes in a
    // session of its own.
    void endSession();
    // endSession as the next task of the queue the caller runs on.
    void endSessionAsync();
    void finishSession();
    // Writes the running session to its current-session file, after every change that must survive a
    // crash; never once its pause's upload took it, as the next start would then send it again.
    void saveToDisk();
    void getSessionParametersAtPhase(int phase);
    // For the tracked device properties: 1 when the value is new or changed since the last time it was
    // reported on this device, 2 when unchanged; 0 for any other key.
    int updateIfTrackedAndChangedPropertyValue(const std::string& value, const std::string& key);

    // --- Uploads ---
    // Uploads the saved sessions (and this one when asked): the saved ones are let go only once the
    // upload body is stored, so a body that cannot be stored loses nothing. YES when it was stored.
    bool sendSessionsToServerIncludingCurrentSession(bool includeCurrent);
    bool sendSessionsToServerForCreateSession() { return sendSessionsToServerIncludingCurrentSession(false); }
    // The session's record in an upload.
    Data data();
    // The start a record names (milliseconds since 1970): a session's identity, by which a record that a
    // killed run left both stored for upload and saved is sent once. None for a record that cannot be read.
    static std::optional<std::int64_t> recordStart(const platform::PropertyValue& record);
    // The upload body of the given entries: saved records (data) or sessions; any other entry, or one
    // that gives no record, is skipped.
    Data dataForSessions(const platform::PropertyValue::Array& sessions);
    // The first start of the application under this key, kept in the keychain.
    Date initialTimestamp();
    bool sentReportSuccessful() const;

    // --- User data, location, page views, purchases ---
    void setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
    void setUserID(std::optional<std::string> userID);
    // "" when unset.
    std::string userID() const { return _userID.value_or(""); }
    void setGenderAsString(const std::string& gender);
    // 1 to 150 years: 1 January of the year of birth; anything else is ignored.
    void setAgeInYears(int years);
    void maybeIncrementPageView();
    void recordPurchaseItem(const platform::PropertyValue& item);

    // --- Events ---
    // Refused (log marked incomplete) for an empty name or more than 10 parameters; while paused the event
    // waits in the pending log.
    void recordEvent(const std::string& name, const TelemetryEvent::Parameters& parameters = {},
                     bool timed = false);
    // Counts the event under its name and appends it to the log. A new name beyond the 100th is dropped
    // uncounted; an event beyond the 1000th, or any while logging is off, is counted only.
    void putEventIntoLog(const RefPtr<TelemetryEvent>& event);
    // Ends the first running timed event of the name (log, then pending log), with the parameters added.
    void endTimedEvent(const std::string& name, const TelemetryEvent::Parameters& parameters = {});
    // Ends every running timed event, and moves every automatically ended one, to the session's end time.
    void endTimedEvents();
    // On resume: every pending event into the log.
    void mergePendingEventLog();
    // On replacement: the pending events started before the return to the foreground into the log.
    void mergeValidPendingEventLog();

    // --- Errors ---
    // Counts the error; keeps it when fewer than 10 are kept, with the live report when crash reporting is
    // on. The forms below describe an exception ("name: reason", type 2) or an error code ("message:
    // category", type 1); a missing exception reads "nil".
    void recordError(const std::string& errorId, const std::string& message,
                     const std::string& exceptionString, int errorType, const Data& liveReport);
    void recordError(const std::string& errorId, const std::string& message, const std::exception* exception,
                     const Data& liveReport);
    void recordError(const std::string& errorId, const std::string& message, const std::error_code& error,
                     const Data& liveReport);
    // An exception described already ("name: reason", or "nil"), as the form with an exception records it.
    void recordException(const std::string& errorId, const std::string& message, const std::string& described,
                         const Data& liveReport);

    // --- Offsets ---
    // Milliseconds from the start to the date.
    std::int64_t timeIntervalSinceSessionStart(std::optional<Date> date) const;
    // Milliseconds from the start to the last finish; -1 when never finished.
    std::int64_t sessionLength() const;

    // --- State ---
    bool isPaused() const { return _pauseTime.has_value(); }
    std::optional<Date> startTime() const { return _startTime; }
    void setStartTime(std::optional<Date> date) { _startTime = date; }
    std::optional<Date> endTime() const { return _endTime; }
    void setEndTime(std::optional<Date> date) { _endTime = date; }
    std::optional<Date> pauseTime() const { return _pauseTime; }
    void setPauseTime(std::optional<Date> date) { _pauseTime = date; }
    std::optional<Date> resumeTime() const { return _resumeTime; }
    void setResumeTime(std::optional<Date> date) { _resumeTime = date; }
    std::int64_t totalPauseIntervalMillis() const { return _totalPauseIntervalMillis; }
    bool eventLogComplete() const { return _eventLogComplete; }
    void setEventLogComplete(bool complete) { _eventLogComplete = complete; }
    bool eventLoggingEnabled() const { return _eventLoggingEnabled; }
    void setEventLoggingEnabled(bool enabled);
    bool crashReportingEnabled() const { return _crashReportingEnabled; }
    void setCrashReportingEnabled(bool enabled);
    bool sessionReportsOnCloseEnabled() const { return _sessionReportsOnCloseEnabled; }
    void setSessionReportsOnCloseEnabled(bool enabled);
    bool sessionReportsOnPauseEnabled() const { return _sessionReportsOnPauseEnabled; }
    void setSessionReportsOnPauseEnabled(bool enabled);
    // The upload at the last pause took this session, so that its replacement need not save it again.
    bool sentAtPause() const { return _sentAtPause; }
    bool crashed() const { return _crashed; }
    void setCrashed(bool crashed) { _crashed = crashed; }
    const Data& crashReportData() const { return _crashReportData; }
    void setCrashReportData(Data data) { _crashReportData = std::move(data); }
    const std::string& apiKey() const { return _apiKey; }
    const std::string& appVersion() const { return _appVersion; }
    const SessionParams& sessionParams() const { return _sessionParams; }
    double latitude() const { return _latitude; }
    double longitude() const { return _longitude; }
    float accuracy() const { return _accuracy; }
    int gender() const { return _gender; }
    std::optional<Date> age() const { return _age; }
    int pageViewCount() const { return _pageViewCount; }
    const std::string& locale() const { return _locale; }
    const std::string& timeZone() const { return _timeZone; }
    const platform::PropertyValue::Array& purchaseItems() const { return _purchaseItems; }
    int serializationVersion() const { return _serializationVersion; }
    const EventCounts& eventCounts() const { return _eventCounts; }
    const std::vector<RefPtr<TelemetryEvent>>& eventLog() const { return _eventLog; }
    const std::vector<RefPtr<TelemetryEvent>>& pendingEventLog() const { return _pendingEventLog; }
    const std::vector<RefPtr<TelemetryError>>& errors() const { return _errors; }
    std::int32_t totalErrorCount() const { return _totalErrorCount; }

    // The process's memory figures in bytes (page size times the page counts of /proc/meminfo, the
    // unevictable pages standing for the wired ones) and its CPU load in percent of one core since the
    // previous reading (-1 when unreadable).
    struct MemoryFigures {
        std::uint64_t wired = 0, active = 0, inactive = 0, free = 0;
    };
    static MemoryFigures memoryFiguresFrom(std::string_view meminfo, long pageSize);
    static MemoryFigures memoryFigures();
    static float cpuLoadOfAllThreads();

    void encodeWithCoder(platform::KeyedArchiver& coder) const;
    // Null for an archive of another serialisation version.
    static RefPtr<TelemetrySession> initWithCoder(platform::KeyedUnarchiver& coder);

private:
    // The upload a pause with reports on pause waits to make, once the session can no longer resume.
    void uploadAtPause();
    void cancelPauseUpload();
    // Something was reported after the pause's upload took the session.
    bool hasReportsSincePauseUpload() const;

    bool _crashed = false;
    bool _eventLogComplete = true;
    bool _eventLoggingEnabled = true;
    bool _sessionReportsOnCloseEnabled = true;
    bool _sessionReportsOnPauseEnabled = false;
    bool _crashReportingEnabled = false;
    bool _sentAtPause = false;
    // The errors kept and counted when the pause's upload took the session: those after them are the
    // background's, which the next session takes over.
    std::size_t _errorsAtPauseUpload = 0;
    std::int32_t _errorCountAtPauseUpload = 0;
    // The queue and task of the upload a pause waits to make; no task (0) when none waits.
    platform::DispatchQueue* _pauseUploadQueue = nullptr;
    std::uint64_t _pauseUploadTask = 0;
    Data _crashReportData;
    std::optional<Date> _startTime;
    std::optional<Date> _endTime;
    std::optional<Date> _pauseTime;
    std::optional<Date> _resumeTime;
    std::string _apiKey;
    std::string _appVersion;
    SessionParams _sessionParams;
    float _accuracy = 0;
    double _latitude = 0;
    double _longitude = 0;
    int _pageViewCount = 0;
    platform::PropertyValue::Array _purchaseItems;
    EventCounts _eventCounts;
    std::vector<RefPtr<TelemetryEvent>> _pendingEventLog;
    std::vector<RefPtr<TelemetryEvent>> _eventLog;
    std::vector<RefPtr<TelemetryError>> _errors;
    std::int32_t _totalErrorCount = 0;
    std::string _locale;
    std::string _timeZone;
    int _gender = GenderUnknown;
    int _serializationVersion = 0;
    std::optional<std::string> _userID;
    std::optional<Date> _age;
    std::int64_t _totalPauseIntervalMillis = 0;
};
