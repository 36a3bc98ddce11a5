/*
 * Takes in a session's events and errors and keeps them in memory within fixed limits until the
 * session is written out. An event is checked, then goes either to the log or, while the session
 * is paused, to a pending list that the merge methods later empty through the same path. Whatever
 * is refused or dropped from the event log clears _eventLogComplete, which travels with the
 * session's record. The error overloads turn their argument into text and end in one method, which
 * counts the error and saves the session.
 */
#include "analytics/telemetry/TelemetrySession.h"

#include "analytics/telemetry/TelemetryUtil.h"

using platform::PropertyValue;

namespace {

// Wraps the parameters in a property value so that the common describe method can turn them into
// text for the log.
std::string describeEventParameters(const TelemetryEvent::Parameters& parameters) {
    return TelemetryUtil::describe(PropertyValue(parameters));
}

} // namespace

// --- Events ---

void TelemetrySession::recordEvent(const std::string& name, const TelemetryEvent::Parameters& parameters,
                                   bool timed) {
    // The arguments are built before the log level is checked, so the parameters are described
    // even when nothing is logged.
    TelemetryUtil::log("TelemetrySession: Attempting to record Event eventName[%s] with parameters[%s]",
                       name.c_str(), describeEventParameters(parameters).c_str());
    if (name.empty()) {
        _eventLogComplete = false;
        TelemetryUtil::logError("TelemetrySession: Not logging Event eventName[%s] due to invalid eventName",
                                name.c_str());
        return;
    }
    // An event with too many parameters is refused whole and not shortened; one with exactly
    // kMaxParameters passes.
    if (parameters.size() > TelemetryEvent::kMaxParameters) {
        _eventLogComplete = false;
        TelemetryUtil::logError(
            "TelemetrySession: Not logging Event eventName[%s] because event has more than %d "
            "parameters (max allowed parameters).",
            name.c_str(), static_cast<int>(TelemetryEvent::kMaxParameters));
        return;
    }
    auto event = RefPtr<TelemetryEvent>::make();
    event->initWithName(name, timed, parameters);
    // A pending event is neither counted nor checked against the log's limits yet; both happen in
    // putEventIntoLog when it is merged.
    if (isPaused()) {
        _pendingEventLog.push_back(event);
        TelemetryUtil::log("TelemetrySession: Event log for eventName[%s] put to pending", name.c_str());
    } else {
        putEventIntoLog(event);
    }
}

// Counting and logging have separate limits: an event that no longer fits in the log still raises
// the count of its name, so the counts can exceed the number of logged events.
void TelemetrySession::putEventIntoLog(const RefPtr<TelemetryEvent>& event) {
    const std::string& name = event->name();
    auto count = _eventCounts.find(name);
    if (count == _eventCounts.end()) {
        // Only a new name is refused when the table is full; names already in it go on being
        // counted.
        if (_eventCounts.size() >= kMaxEventNames) {
            _eventLogComplete = false;
            return;
        }
        count = _eventCounts.emplace(name, 0).first;
    }
    ++count->second;
    TelemetryUtil::log("TelemetrySession: Event count for eventName[%s] updated to count[%d]", name.c_str(),
                       count->second);
    // The count above is already raised here, so switching event logging off loses the details but
    // not the totals.
    if (_eventLog.size() < kMaxLoggedEvents && _eventLoggingEnabled) {
        _eventLog.push_back(event);
        TelemetryUtil::log("TelemetrySession: Recording event eventName[%s] with parameters[%s] complete",
                           name.c_str(), describeEventParameters(event->parameters()).c_str());
    } else {
        _eventLogComplete = false;
    }
}

// Ends a single event, the first open one with this name in order of storing, with the log
// searched before the pending list. If two are open under one name, the second needs a call of its
// own. Without a match nothing happens.
void TelemetrySession::endTimedEvent(const std::string& name, const TelemetryEvent::Parameters& parameters) {
    for (const auto* log : {&_eventLog, &_pendingEventLog})
        for (const RefPtr<TelemetryEvent>& event : *log)
            if (event->isUnterminated() && event->name() == name) {
                const Date ended = TelemetryProtocolData::now();
                event->setEnded(ended);
                // The parameters given at the end are handed to the event that was stored at the
                // start; no second event is created.
                event->updateParameters(parameters);
                TelemetryUtil::log("TelemetrySession: event named[%s] ended at %.3f", name.c_str(),
                                   TelemetryProtocolData::secondsSince1970(ended));
                return;
            }
}

// Closes open events at _endTime. Events that an earlier call closed are given the new end time as
// well, so the method may run again when the session's end moves; events ended by endTimedEvent
// are left alone unless they carry the automatic mark.
void TelemetrySession::endTimedEvents() {
    TelemetryUtil::log("TelemetrySession: ending all unterminated timed events with _endTime[%.3f]...",
                       _endTime ? TelemetryProtocolData::secondsSince1970(*_endTime) : 0.0);
    for (const auto* log : {&_eventLog, &_pendingEventLog})
        for (const RefPtr<TelemetryEvent>& event : *log)
            if (event->isUnterminated() || event->automaticallyEnded()) {
                event->setEnded(_endTime);
                // This mark is what lets a later call find the event again and tell it from one
                // that was ended by name.
                event->setAutomaticallyEnded(true);
                TelemetryUtil::log("TelemetrySession: forcefully terminated event named[%s]",
                                   event->name().c_str());
            }
    TelemetryUtil::log("TelemetrySession: ...finished ending un-ended timed events.");
}

void TelemetrySession::mergePendingEventLog() {
    std::vector<RefPtr<TelemetryEvent>> pending;
    // The member list is emptied before the events are passed on, so each is merged once; those
    // beyond the limits are dropped by putEventIntoLog and do not return to pending.
    pending.swap(_pendingEventLog);
    for (const RefPtr<TelemetryEvent>& event : pending)
        putEventIntoLog(event);
}

// Merges just the events that began before the session resumed. With a resume at 100, events
// started at 90, 100 and 110 split into 90 for the log and the other two still pending, in their
// old order.
void TelemetrySession::mergeValidPendingEventLog() {
    // Without a resume time there is nothing to compare with, and the pending list stays whole.
    if (!_resumeTime)
        return;
    std::vector<RefPtr<TelemetryEvent>> later;
    for (RefPtr<TelemetryEvent>& event : _pendingEventLog) {
        // An event without a start time cannot be placed before the resume and therefore stays
        // pending.
        if (event->started() && *event->started() < *_resumeTime)
            putEventIntoLog(event);
        else
            later.push_back(std::move(event));
    }
    _pendingEventLog = std::move(later);
}

// --- Errors ---

void TelemetrySession::recordError(const std::string& errorId, const std::string& message,
                                   const std::string& exceptionString, int errorType,
                                   const Data& liveReport) {
    // Counted before the limit is checked, so the total covers errors that are not kept in the
    // list.
    ++_totalErrorCount;
    if (_errors.size() >= kMaxErrors) {
        TelemetryUtil::log("TelemetrySession: Error id[%s] not recorded", errorId.c_str());
    } else {
        // The live report is kept only while crash reporting is enabled; otherwise the error is
        // stored with an empty one.
        const Data report = _crashReportingEnabled ? liveReport : Data();
        RefPtr<TelemetryError> error =
            TelemetryError::errorWithString(errorId, message, exceptionString, errorType, report);
        _errors.push_back(error);
        TelemetryUtil::log("TelemetrySession: Error id[%d] updated", error->errorID());
    }
    // Once the pause's upload took the session no file of it is written (see saveToDisk): the error waits
    // in memory for the session that takes its place.
    saveToDisk();
}

// A null exception is allowed and recorded as "nil"; otherwise the text is the type's name and its
// message, such as "std::runtime_error: disk full".
void TelemetrySession::recordError(const std::string& errorId, const std::string& message,
                                   const std::exception* exception, const Data& liveReport) {
    recordException(errorId, message,
                    exception ? TelemetryUtil::exceptionName(*exception) + ": " + exception->what() : "nil",
                    liveReport);
}

void TelemetrySession::recordException(const std::string& errorId, const std::string& message,
                                       const std::string& described, const Data& liveReport) {
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and exception[%s]",
                       errorId.c_str(), message.c_str(), described.c_str());
    // The error type selects the overload that stores the error, so this call does not come back
    // here.
    recordError(errorId, message, described, TelemetryError::Exception, liveReport);
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and exception[%s] complete",
                       errorId.c_str(), message.c_str(), described.c_str());
}

void TelemetrySession::recordError(const std::string& errorId, const std::string& message,
                                   const std::error_code& error, const Data& liveReport) {
    // The text puts the message first and the category second, the reverse of the order used for
    // exceptions.
    const std::string described = error.message() + ": " + error.category().name();
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and error[%s]",
                       errorId.c_str(), message.c_str(), described.c_str());
    recordError(errorId, message, described, TelemetryError::ErrorObject, liveReport);
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and error[%s] complete",
                       errorId.c_str(), message.c_str(), described.c_str());
}
