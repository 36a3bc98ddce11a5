#pragma once

#include "analytics/TelemetryError.h"
#include "analytics/TelemetryEvent.h"
#include "analytics/TelemetryProtocolData.h"

#include "platform/Ref.h"
#include "platform/RefPtr.h"

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// One analytics session: a span of use from a start to an end, with pauses in the background, and the
// events and errors reported in it within fixed limits. Its operations run one at a time on the analytics
// queue, so it takes no lock of its own.
//
// Events recorded while the session is paused wait in the pending log: a resume takes them all into the
// log; a replacement of the session takes those started before the return to the foreground, and the rest
// go on to the next session. Whenever a limit drops an event the log is marked incomplete, so the service
// knows it lacks some.
//
//     session->recordEvent("race", {{"track", 4}}, true);   // timed
//     session->endTimedEvent("race", {{"place", 1}});
//     session->recordError("Uncaught", "Crash!", &exception, liveReport);
class TelemetrySession : public Ref {
public:
    using Date = TelemetryProtocolData::Date;
    using Data = TelemetryProtocolData::Data;
    using EventCounts = std::map<std::string, std::int32_t, std::less<>>;

    static constexpr std::size_t kMaxEventNames = 100;
    static constexpr std::size_t kMaxLoggedEvents = 1000;
    static constexpr std::size_t kMaxErrors = 10;

    // Registers the archived record classes (events and errors) with the archive's class registry.
    static void registerCoders();

    TelemetrySession();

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

    // Writes the running session to its current-session file, after every change that must survive a
    // crash. The file belongs to the session's lifecycle (start, pause, end); a session outside one, as
    // here, keeps everything in memory.
    void saveToDisk() {}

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
    bool eventLogComplete() const { return _eventLogComplete; }
    void setEventLogComplete(bool complete) { _eventLogComplete = complete; }
    bool eventLoggingEnabled() const { return _eventLoggingEnabled; }
    void setEventLoggingEnabled(bool enabled);
    bool crashReportingEnabled() const { return _crashReportingEnabled; }
    void setCrashReportingEnabled(bool enabled);
    const EventCounts& eventCounts() const { return _eventCounts; }
    const std::vector<RefPtr<TelemetryEvent>>& eventLog() const { return _eventLog; }
    const std::vector<RefPtr<TelemetryEvent>>& pendingEventLog() const { return _pendingEventLog; }
    const std::vector<RefPtr<TelemetryError>>& errors() const { return _errors; }
    std::int32_t totalErrorCount() const { return _totalErrorCount; }

private:
    std::optional<Date> _startTime;
    std::optional<Date> _endTime;
    std::optional<Date> _pauseTime;
    std::optional<Date> _resumeTime;
    bool _eventLogComplete = true;
    bool _eventLoggingEnabled = true;
    bool _crashReportingEnabled = false;
    EventCounts _eventCounts;
    std::vector<RefPtr<TelemetryEvent>> _pendingEventLog;
    std::vector<RefPtr<TelemetryEvent>> _eventLog;
    std::vector<RefPtr<TelemetryError>> _errors;
    std::int32_t _totalErrorCount = 0;
};
