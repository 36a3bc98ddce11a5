/*
 * Carries an analytics session from its start through pauses to its end, and keeps its record on
 * disk so that a killed run loses little. A live session sits in the current-session file; a start
 * that finds such a file moves that session, with any pending crash report, to the saved list
 * before making a new one. A pause finishes the session and may schedule an upload, which a
 * resume, replacement or end cancels. Once that upload has taken the record, the session is no
 * longer saved or resumed, and later reports move to a successor. Both session file paths depend
 * on the API key in the shared settings.
 */
#include "analytics/telemetry/TelemetrySession.h"

#include "analytics/telemetry/TelemetryCrashReporting.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryKeychainWrapper.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

using platform::PropertyValue;
using Protocol = TelemetryProtocolData;
using Settings = TelemetryGlobalVariableStorage;
namespace fs = std::filesystem;

namespace {

// A function-local static is built at first use, so the limit is ready even for code running
// during static initialization. Being atomic, it can be set and read from different threads.
std::atomic<int>& maxSessionsSlot() {
    static std::atomic<int> maximum{TelemetrySession::kDefaultMaxSessions};
    return maximum;
}

// A date as the log shows it.
std::string dateText(std::optional<Protocol::Date> date) {
    if (!date)
        return "(null)";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", Protocol::secondsSince1970(*date));
    return text;
}

// Without a key in the settings the paths are built from an empty key, so the key should be set
// before any session file is touched.
std::string settingsApiKey() {
    return Settings::sharedInstance()->apiKey().value_or("");
}

} // namespace

// --- Class operations ---

void TelemetrySession::registerCoders() {
    static std::once_flag once;
    // Events and errors are registered along with the session because its archived record can hold
    // them. call_once makes repeated calls harmless, so the constructor and the factory can both
    // ask.
    std::call_once(once, [] {
        TelemetryEvent::registerForCoding();
        TelemetryError::registerForCoding();
        platform::CoderRegistry::add<TelemetrySession>(kClassName);
    });
}

TelemetrySession::TelemetrySession() {
    registerCoders();
}

RefPtr<TelemetrySession> TelemetrySession::sessionWithApiKey(const std::string& apiKey,
                                                             std::optional<Date> startTime) {
    registerCoders();
    // What a writer killed at its rename left of the session files.
    platform::AtomicFile::removeStaleTemporaries(currentSessionFilePath(), "analytics current session");
    platform::AtomicFile::removeStaleTemporaries(sessionsFilePath(), "analytics saved sessions");
    // A file still here means the last session was neither archived nor ended, nor taken by the
    // upload at its pause. Anything that does not decode to a session is ignored and removed
    // below.
    const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(currentSessionFilePath());
    if (TelemetrySession* former = stored.objectAs<TelemetrySession>()) {
        const RefPtr<Settings> settings = Settings::sharedInstance();
        const RefPtr<TelemetryCrashReporting> reporter = settings->telemetryCrashReporter();
        if (settings->crashReportingEnabled() && reporter && reporter->hasPendingCrashReport()) {
            std::string error;
            // The crash mark is set before the report is loaded, so a report that cannot be read
            // still leaves the session marked as crashed.
            former->setCrashed(true);
            if (std::optional<Data> report = reporter->loadPendingCrashReportData(&error))
                former->setCrashReportData(std::move(*report));
            else
                TelemetryUtil::log("TelemetrySession: Could not load crash report data: %s", error.c_str());
            // Purged whether or not it loaded: a report left pending would be attached to the
            // wrong session at a later start.
            reporter->purgePendingCrashReport(nullptr);
        }
        // The session goes into the saved list before its file is removed. A kill between the two
        // steps leaves a duplicate, which the saved list refuses, rather than a loss.
        addToSavedSessions(*former);
        TelemetryUtil::log("TelemetrySession: Add crashed former session");
    }
    // This must come before the new session is initialized, since initWithAPIKey writes the new
    // record to the same path.
    removeCurrentSessionFile();
    auto session = RefPtr<TelemetrySession>::make();
    session->initWithAPIKey(apiKey, Settings::sharedInstance()->appVersion(), startTime);
    TelemetryUtil::log("TelemetrySession: Created active session with API[%s]", apiKey.c_str());
    return session;
}

std::string TelemetrySession::getAgentVersion() {
    return std::to_string(kAgentVersion);
}

std::string TelemetrySession::getAgentVersionWithBuild() {
    char text[64];
    std::snprintf(text, sizeof text, "Telemetry_iOS_%d_%d.%d.%d%s%s", kAgentVersion, 5, 3, 0, "", "");
    return text;
}

PropertyValue::Array TelemetrySession::savedSessions() {
    const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(sessionsFilePath());
    // A missing or unreadable file, or one that holds something other than an array, counts as no
    // saved sessions.
    if (const PropertyValue::Array* sessions = stored.array())
        return *sessions;
    return {};
}

bool TelemetrySession::setSavedSessions(const PropertyValue::Array& sessions) {
    const std::string path = sessionsFilePath();
    // The whole list replaces the file, so a caller adding to it must read the stored list first,
    // as addToSavedSessions does. The result tells only whether the write succeeded.
    const bool written = TelemetryUtil::archiveRootObject(PropertyValue(sessions), path);
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
    return written;
}

void TelemetrySession::addToSavedSessions(TelemetrySession& session) {
    TelemetryUtil::log("TelemetrySession: Add session with startTime[%s] to saved sessions",
                       dateText(session.startTime()).c_str());
    PropertyValue::Array sessions = savedSessions();
    PropertyValue record(session.data());
    // A run killed after saving a former run's session and before letting its file go saves it again at
    // the next start: a session is saved once.
    if (const std::optional<std::int64_t> start = recordStart(record);
        start && std::any_of(sessions.begin(), sessions.end(),
                             [&](const PropertyValue& saved) { return recordStart(saved) == start; })) {
        TelemetryUtil::log("TelemetrySession: Session with startTime[%s] is saved already",
                           dateText(session.startTime()).c_str());
        return;
    }
    sessions.push_back(std::move(record));
    // Trimming comes after the append, so the new record counts toward the limit and an older one
    // makes room for it.
    removeOldSessionsIfNecessary(sessions);
    setSavedSessions(sessions);
}

void TelemetrySession::removeOldSessionsIfNecessary(PropertyValue::Array& sessions) {
    // A negative maximum is read as 0, which keeps no saved sessions; cast directly, it would
    // become a huge limit.
    const std::size_t maximum = static_cast<std::size_t>(std::max(0, maxSessions()));
    if (sessions.size() <= maximum)
        return;
    const std::size_t excess = sessions.size() - maximum;
    TelemetryUtil::log("TelemetrySession: Max sessions allowed[%d] exceeded", maxSessions());
    TelemetryUtil::log("TelemetrySession: Removing [%lu] sessions from saved sessions",
                       static_cast<unsigned long>(excess));
    // New records are appended at the back, so the front holds the oldest. With 12 sessions and a
    // limit of 10, the first 2 go.
    sessions.erase(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(excess));
}

void TelemetrySession::setMaxSessions(int maximum) {
    // Lowering the limit does not touch the file at once; the list is trimmed the next time a
    // session is added.
    maxSessionsSlot() = maximum;
}

int TelemetrySession::maxSessions() {
    return maxSessionsSlot();
}

std::string TelemetrySession::sessionsFilePath() {
    return Settings::persistentFilePath(kStoredFileBase, settingsApiKey());
}

std::string TelemetrySession::currentSessionFilePath() {
    return Settings::persistentFilePath(kCurrentFileBase, settingsApiKey());
}

void TelemetrySession::removeCurrentSessionFile() {
    // The error code overload keeps a file that is missing or cannot be removed from throwing, so
    // this can be called whether or not a session was saved.
    std::error_code ignored;
    fs::remove(currentSessionFilePath(), ignored);
}

std::string TelemetrySession::initialTimestampFilePath() {
    // The hash is narrowed to a signed 32-bit number, so the name may contain a minus sign. The
    // old path below is built the same way, and the two must agree for the move to find its file.
    const std::string path =
        TelemetryUtil::filePathDirectory() + "/.initialTimestamp" +
        std::to_string(static_cast<std::int32_t>(TelemetryUtil::stringHash(settingsApiKey()))) + ".archive";
    std::error_code error;
    const std::string old = oldInitialTimestampFilePathUptilAgentVersion109();
    // Asking for the path also moves an old file over, but only while no new one exists, so a
    // newer time stamp is never overwritten.
    if (!fs::exists(path, error) && fs::exists(old, error)) {
        const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(old);
        // The old file goes even when it holds no number, so unusable contents are not examined
        // again at each call.
        fs::remove(old, error);
        if (stored.isNumber()) {
            TelemetryUtil::log("TelemetrySession: Moving initial timestamp[%s] from saved source",
                               dateText(Protocol::dateWithSecondsSince1970(stored.toDouble())).c_str());
            TelemetryUtil::archiveRootObject(stored, path);
            TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
        }
    }
    return path;
}

std::string TelemetrySession::oldInitialTimestampFilePathUptilAgentVersion109() {
    return TelemetryUtil::oldFilePathDirectoryUptilAgentVersion109() + "/.initialTimestamp" +
           std::to_string(static_cast<std::int32_t>(TelemetryUtil::stringHash(settingsApiKey()))) +
           ".archive";
}

double TelemetrySession::reduceLocationPrecision(double degrees) {
    // Truncation works toward zero on both sides: 37.33182 becomes 37331 and then 37.331, and
    // -122.03119 becomes -122.031.
    const double scaled = std::trunc(degrees * 1000.0);
    // Out of the 32-bit range a coordinate is nonsense anyway; it is clamped rather than left undefined.
    const double clamped = std::isnan(scaled) ? 0.0 : std::clamp(scaled, -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(clamped) / 1000.0;
}

// --- Making ---

void TelemetrySession::initWithAPIKey(const std::string& apiKey, std::optional<std::string> appVersion,
                                      std::optional<Date> startDate) {
    _apiKey = apiKey;
    _appVersion = appVersion.value_or("");
    _startTime = startDate;
    _eventLoggingEnabled = true;
    _sessionReportsOnCloseEnabled = true;
    _sessionReportsOnPauseEnabled = false;
    _crashReportingEnabled = false;
    // Comes after the fields above because the reset ends by writing the session to disk, and the
    // record should already have its key, version and start time.
    resetSessionData();
    TelemetryUtil::log("TelemetrySession: Initialized session from scratch with startTime[%s]",
                       dateText(_startTime).c_str());
}

RefPtr<TelemetrySession> TelemetrySession::sessionWithNewEventsWithApiKey(const std::string& apiKey,
                                                                          std::optional<Date> startTime) {
    // The new session is made first, so a former session still in the current file is saved before
    // anything is moved over.
    RefPtr<TelemetrySession> session = sessionWithApiKey(apiKey, startTime);
    // Moves the start back to the earliest report taken over. Offsets are measured from the start,
    // so an event begun before it would otherwise get a negative one.
    const auto startNoLaterThan = [&](std::optional<Date> date) {
        if (date && (!session->_startTime || *session->_startTime > *date))
            session->_startTime = date;
    };
    for (const RefPtr<TelemetryEvent>& event : _pendingEventLog) {
        event->updateID();
        session->putEventIntoLog(event);
        startNoLaterThan(event->started());
    }
    // Worked out before the pending log is cleared, since afterwards there would be no sign that
    // events were moved.
    const bool moved = !_pendingEventLog.empty() || (_sentAtPause && _errors.size() > _errorsAtPauseUpload);
    _pendingEventLog.clear();
    // The errors reported after the pause's upload took this session would otherwise never be sent.
    if (_sentAtPause) {
        // The count noted at the upload splits the list. With 3 errors then and 5 now, indexes 3
        // and 4 move to the new session and this one is cut back to the 3 already sent.
        for (std::size_t i = _errorsAtPauseUpload; i < _errors.size(); ++i) {
            session->_errors.push_back(_errors[i]);
            startNoLaterThan(_errors[i]->date());
        }
        // The total is kept apart from the list and may differ from its size, so it moves as its
        // own difference: 7 then and 10 now adds 3 to the new session.
        session->_totalErrorCount += _totalErrorCount - _errorCountAtPauseUpload;
        _errors.resize(_errorsAtPauseUpload);
        _totalErrorCount = _errorCountAtPauseUpload;
    }
    // The new session was already written once while being made; it needs writing again only if it
    // took something over.
    if (moved)
        session->saveToDisk();
    return session;
}

// Clears what was collected but leaves the key, version, start time, user ID and reporting flags
// alone. Locale and time zone are read again from the system.
void TelemetrySession::resetSessionData() {
    _endTime.reset();
    _totalPauseIntervalMillis = 0;
    _sessionParams.clear();
    _eventCounts.clear();
    _pendingEventLog.clear();
    _eventLog.clear();
    _eventLogComplete = true;
    _errors.clear();
    _purchaseItems.clear();
    _latitude = _longitude = 0;
    _accuracy = 0;
    _crashed = false;
    _gender = GenderUnknown;
    _age.reset();
    _pageViewCount = 0;
    _locale = TelemetryUtil::localeIdentifier();
    _timeZone = TelemetryUtil::timeZoneName();
    getSessionParametersAtPhase(PhaseStart);
    saveToDisk();
}

// --- Lifecycle ---

void TelemetrySession::pauseSession() {
    // Gone out already: the session that takes its place has what comes after.
    if (_sentAtPause)
        return;
    _pauseTime = Protocol::now();
    TelemetryUtil::log("TelemetrySession: Pause session with pauseTime[%s]", dateText(_pauseTime).c_str());
    // Finishing sets the end time and closes timed events, so the record saved next is complete
    // even if the app never comes back.
    finishSession();
    // Kept in its file while it may resume, so that a run that dies now loses nothing.
    saveToDisk();
    // Drops an upload left from an earlier pause, so that at most one is scheduled.
    cancelPauseUpload();
    if (_sessionReportsOnPauseEnabled) {
        platform::DispatchQueue* queue = platform::DispatchQueue::current();
        // The wait outlasts the time in which a return still resumes this session, so a resume
        // within that time normally finds it unsent.
        const double wait =
            Settings::sharedInstance()->pauseSecondsBeforeStartingNewSession() + kPauseUploadMarginSeconds;
        if (queue) {
            // The task holds the session: a replacement or an end cancels it first.
            RefPtr<TelemetrySession> self(this);
            // The queue is remembered because the task must be cancelled on the one that holds it,
            // and the cancel may come from elsewhere.
            _pauseUploadQueue = queue;
            _pauseUploadTask = queue->after(wait, [self] {
                // Cleared first: the task is already running, and a later cancelPauseUpload must
                // not try to cancel it.
                self->_pauseUploadTask = 0;
                self->uploadAtPause();
            });
        } else {
            // Without a current queue there is nothing to schedule the wait on, so the upload
            // happens at once and this session can no longer resume.
            uploadAtPause();
        }
    }
    Settings::sharedInstance()->savePersistentGlobalsToDisk();
}

void TelemetrySession::uploadAtPause() {
    // The checks run left to right, so nothing is sent for a session that has resumed or already
    // gone out.
    if (!isPaused() || _sentAtPause || !sendSessionsToServerIncludingCurrentSession(true))
        return; // not stored: it stays in its file, for its replacement or its end to save
    _sentAtPause = true;
    // These two counts mark where the uploaded record ended. Errors past them count as new and
    // move to the session that follows.
    _errorsAtPauseUpload = _errors.size();
    _errorCountAtPauseUpload = _totalErrorCount;
    // Left in place, the file would be found at the next start, saved as a former session and sent
    // a second time.
    removeCurrentSessionFile();
}

void TelemetrySession::cancelPauseUpload() {
    if (_pauseUploadTask != 0 && _pauseUploadQueue)
        _pauseUploadQueue->cancel(_pauseUploadTask);
    _pauseUploadTask = 0;
    _pauseUploadQueue = nullptr;
}

bool TelemetrySession::hasReportsSincePauseUpload() const {
    // The total is tested as well as the list, because it can grow without an error being added to
    // the list.
    return _sentAtPause && (!_pendingEventLog.empty() || _errors.size() > _errorsAtPauseUpload ||
                            _totalErrorCount > _errorCountAtPauseUpload);
}

void TelemetrySession::markSessionAsResuming() {
    // Only a paused session gets a resume time; for a running one any earlier mark is cleared.
    _resumeTime = isPaused() ? std::optional<Date>(Protocol::now()) : std::nullopt;
}

void TelemetrySession::resumeSession() {
    cancelPauseUpload();
    // A return that reaches the queue only after the upload at the pause (more than a second after the
    // facade took it for a resume) finds the record gone out: resumed, it would be sent a second time.
    if (!isPaused() || _sentAtPause)
        return;
    // Pauses add up over the session: one of 5 seconds and one of 2.5 give 7500. The sum must be
    // taken before the pause time is cleared, as a missing date would count as 0.
    _totalPauseIntervalMillis += Protocol::timeIntervalFrom(_pauseTime, Protocol::now());
    _pauseTime.reset();
    _resumeTime.reset();
    // Runs after the pause time is cleared and before the save, so the file holds a running
    // session with its background events included.
    mergePendingEventLog();
    saveToDisk();
    TelemetryUtil::log("TelemetrySession: Resume session with resumeTime[%s]",
                       dateText(Protocol::now()).c_str());
}

void TelemetrySession::archiveSession() {
    cancelPauseUpload();
    // A session the upload at its pause took is not saved again; the other saved records stay either way.
    // What was reported in the background after that upload stays pending, and the session that replaces
    // this one takes it over.
    if (!_sentAtPause) {
        // Pending events are merged before the record is made, otherwise the saved copy would lack
        // them.
        mergeValidPendingEventLog();
        addToSavedSessions(*this);
    }
    _resumeTime.reset();
    removeCurrentSessionFile();
}

void TelemetrySession::endSession() {
    cancelPauseUpload();
    if (_sentAtPause) {
        // Reports that came after the upload get a session of their own, which is ended at once so
        // that they are sent or saved now. Without such reports no empty session is made.
        if (hasReportsSincePauseUpload())
            sessionWithNewEventsWithApiKey(_apiKey, Protocol::now())->endSession();
        removeCurrentSessionFile();
        Settings::sharedInstance()->savePersistentGlobalsToDisk();
        return;
    }
    // Finishing must precede the upload, which would otherwise carry an old end time and open
    // timed events.
    finishSession();
    // Saved only when its own upload could not be stored: a stored body is sent until the service takes
    // it, and a saved copy would reach the service a second time with the next start's upload.
    if (!_sessionReportsOnCloseEnabled || !sendSessionsToServerIncludingCurrentSession(true))
        addToSavedSessions(*this);
    // By now the session is either uploaded or in the saved list, so its file must go or the next
    // start would take it for a former session.
    removeCurrentSessionFile();
    Settings::sharedInstance()->savePersistentGlobalsToDisk();
}

void TelemetrySession::endSessionAsync() {
    // The task's own reference keeps the session alive until it has run, even if the caller lets
    // go at once.
    RefPtr<TelemetrySession> self(this);
    platform::DispatchQueue::current()->async([self] { self->endSession(); });
}

void TelemetrySession::finishSession() {
    // Runs at a pause and again at the end, so a session that resumed gets a later end time in
    // place of the one from its pause.
    _endTime = Protocol::now();
    TelemetryUtil::log("TelemetrySession: Finish session with endTime[%s]", dateText(_endTime).c_str());
    endTimedEvents();
    getSessionParametersAtPhase(PhaseEnd);
}

void TelemetrySession::saveToDisk() {
    // Once the upload has taken the record, writing it would bring back the file that was removed,
    // and the next start would save and send it again.
    if (_sentAtPause)
        return;
    const std::string path = currentSessionFilePath();
    TelemetryUtil::archiveRootObject(PropertyValue(this), path);
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
}

// --- First start ---

TelemetrySession::Date TelemetrySession::initialTimestamp() {
    // Looks for the first start in the keychain, then in the older file, and otherwise takes this
    // session's start. Whatever is found or made is put in the keychain, so later calls stop at
    // the first source.
    const RefPtr<TelemetryKeychainWrapper> keychain =
        TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
    // Stays true without a keychain, so the older file is still consulted then.
    bool sameKey = true;
    if (keychain) {
        const std::optional<std::string> storedKey =
            keychain->stringForKey(TelemetryKeychainWrapper::kApiKey);
        if (!storedKey || *storedKey != _apiKey) {
            // With no stored key the time stamp may still be valid and is kept. A different stored
            // key means it belongs to another application key, so it is passed over and replaced
            // below.
            sameKey = !storedKey.has_value();
            keychain->setString(_apiKey, TelemetryKeychainWrapper::kApiKey);
        }
        const PropertyValue stamp = keychain->objectForKey(TelemetryKeychainWrapper::kSessionTimestampKey);
        if (sameKey && stamp.isNumber()) {
            const Date date = Protocol::dateWithSecondsSince1970(stamp.toDouble());
            TelemetryUtil::log("TelemetrySession: Initial timestamp[%s] from secure source",
                               dateText(date).c_str());
            return date;
        }
    }
    // Skipped after a change of key, so that the new key gets a fresh first start.
    if (sameKey) {
        const PropertyValue legacy = TelemetryUtil::safeUnarchiveObjectWithFile(initialTimestampFilePath());
        if (legacy.isNumber()) {
            const Date date = Protocol::dateWithSecondsSince1970(legacy.toDouble());
            TelemetryUtil::log("TelemetrySession: Initial timestamp[%s] from legacy source",
                               dateText(date).c_str());
            // Copied to the keychain so that the next call finds it there without reading the
            // file.
            if (keychain)
                keychain->setObject(legacy, TelemetryKeychainWrapper::kSessionTimestampKey);
            return date;
        }
    }
    // A session without a start time falls back to the current time.
    const Date date = _startTime.value_or(Protocol::now());
    // This also overwrites the time stamp of a former key, which would otherwise look valid next
    // time, since the new key is already stored.
    if (keychain)
        keychain->setObject(PropertyValue(Protocol::secondsSince1970(date)),
                            TelemetryKeychainWrapper::kSessionTimestampKey);
    TelemetryUtil::log("TelemetrySession: Initial timestamp[%s] created and saved", dateText(date).c_str());
    return date;
}

// --- User data, location, page views, purchases ---

void TelemetrySession::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                                   float verticalAccuracy) {
    _latitude = reduceLocationPrecision(latitude);
    _longitude = reduceLocationPrecision(longitude);
    // The two accuracies are averaged by size, ignoring sign: 10 and -5 give 7.5. The result is
    // cut to three decimals like the coordinates.
    _accuracy = static_cast<float>(reduceLocationPrecision(
        (std::fabs(double(horizontalAccuracy)) + std::fabs(double(verticalAccuracy))) * 0.5));
    TelemetryUtil::log("TelemetrySession: New location set with lat[%f] long[%f] accuracy[%f]", _latitude,
                       _longitude, double(_accuracy));
    saveToDisk();
}

void TelemetrySession::setUserID(std::optional<std::string> userID) {
    TelemetryUtil::log("TelemetrySession: Set userID[%s]", userID ? userID->c_str() : "(null)");
    _userID = std::move(userID);
}

void TelemetrySession::setGenderAsString(const std::string& gender) {
    // Only the exact lower-case letters count; "M" or any other text sets the gender to unknown,
    // replacing an earlier value.
    _gender = gender == "m" ? GenderMale : gender == "f" ? GenderFemale : GenderUnknown;
    TelemetryUtil::log("TelemetrySession: given gender [%s], _gender = [%d]", gender.c_str(), _gender);
}

void TelemetrySession::setAgeInYears(int years) {
    // An age outside 1 to 150 leaves the earlier one in place.
    if (years < 1 || years > 150)
        return;
    const std::time_t now = static_cast<std::time_t>(std::floor(Protocol::secondsSince1970(Protocol::now())));
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return;
    std::tm birth{};
    // Only the year is known, so 1 January stands for the birthday: 30 years in 2024 gives tm_year
    // 124 - 30 = 94, or 1 January 1994 local time.
    birth.tm_year = local.tm_year - years;
    birth.tm_mon = 0;
    birth.tm_mday = 1;
    // A negative value makes mktime work out daylight saving for that date instead of assuming
    // today's.
    birth.tm_isdst = -1;
    const std::time_t born = std::mktime(&birth);
    if (born == static_cast<std::time_t>(-1) && birth.tm_year != 69)
        return;
    _age = Protocol::dateWithSecondsSince1970(static_cast<double>(born));
    TelemetryUtil::log("TelemetrySession: set age to [%s]", dateText(_age).c_str());
}

void TelemetrySession::maybeIncrementPageView() {
    const RefPtr<Settings> settings = Settings::sharedInstance();
    const Date now = Protocol::now();
    // The last view is kept in the shared settings rather than here, so the pause between counted
    // views also holds across a change of session.
    const std::optional<Date> last = settings->lastPageViewDate();
    if (last &&
        Protocol::secondsSince1970(now) - Protocol::secondsSince1970(*last) <= kPageViewDebounceSeconds)
        return;
    // Only a counted view moves the date. Views in quick succession are therefore measured from
    // the last counted one, and a steady stream still adds to the count.
    ++_pageViewCount;
    settings->setLastPageViewDate(now);
}

void TelemetrySession::recordPurchaseItem(const PropertyValue& item) {
    if (item.isNull())
        return;
    // Items keep the order in which they were reported, and each is written to disk at once so
    // that a purchase survives a killed run.
    _purchaseItems.push_back(item);
    saveToDisk();
}

// --- Flags ---

void TelemetrySession::setEventLoggingEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Event logging enabled[%d]", enabled);
    // Changes the flag in memory only; it reaches the file with the next save. The other setters
    // here work the same way.
    _eventLoggingEnabled = enabled;
}

void TelemetrySession::setCrashReportingEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Crash reporting enabled[%d]", enabled);
    _crashReportingEnabled = enabled;
}

void TelemetrySession::setSessionReportsOnCloseEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Session reports on close enabled[%d]", enabled);
    // Read when the session ends: while off, endSession saves the session to the list instead of
    // uploading it.
    _sessionReportsOnCloseEnabled = enabled;
}

void TelemetrySession::setSessionReportsOnPauseEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Session reports on pause enabled[%d]", enabled);
    // Read at the moment of pausing, so turning it on during a pause schedules no upload, and
    // turning it off does not cancel one already waiting.
    _sessionReportsOnPauseEnabled = enabled;
}

// --- Offsets ---

std::int64_t TelemetrySession::timeIntervalSinceSessionStart(std::optional<Date> date) const {
    // Negative for a date before the start, and 0 when either the date or the start is missing.
    return Protocol::timeIntervalFrom(_startTime, date);
}

std::int64_t TelemetrySession::sessionLength() const {
    // -1 marks a session that has not been finished, as 0 is a possible length. A start at 100.0
    // and an end at 102.5 seconds give 2500; paused time is not taken off here.
    return _endTime ? timeIntervalSinceSessionStart(_endTime) : -1;
}
