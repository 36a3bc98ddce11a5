/*
 * Collects one app session's events, errors, parameters and user data, keeps them on disk and
 * turns them into a byte record for upload. Two files hold the state between runs: the current
 * session as an object archive, and the saved sessions as finished records. sessionWithApiKey
 * turns a leftover current file into a saved record before it makes a new session. Pausing and
 * ending both go through finishSession and may then upload; the saved list is emptied once the
 * sender has stored the body. Events recorded while paused wait in a pending list for a resume or
 * a successor session.
 */
#include "analytics/TelemetrySession.h"

#include "analytics/TelemetryCrashReporting.h"
#include "analytics/TelemetryDataSender.h"
#include "analytics/TelemetryGlobalVariableStorage.h"
#include "analytics/TelemetryKeychainWrapper.h"
#include "analytics/TelemetryNetworkUtil.h"
#include "analytics/TelemetryUtil.h"

#include "platform/AtomicFile.h"
#include "platform/CoderRegistry.h"
#include "platform/DispatchQueue.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/SystemVersion.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

using platform::PropertyValue;
using Protocol = TelemetryProtocolData;
using Settings = TelemetryGlobalVariableStorage;
namespace fs = std::filesystem;

namespace {

// Keys outside this list get the code 0 from updateIfTrackedAndChangedPropertyValue. data() and
// dataForSessions write that code after each property, so a key added here changes what they put
// out.
constexpr const char* kTrackedKeys[] = {"device.locale",  "default.timezone", "device.os.version",
                                        "device.model.1", "boot.time",        "scr.height",
                                        "scr.width"};

std::atomic<int>& maxSessionsSlot() {
    static std::atomic<int> maximum{TelemetrySession::kDefaultMaxSessions};
    return maximum;
}

std::string describe(const TelemetryEvent::Parameters& parameters) {
    return TelemetryUtil::describe(PropertyValue(parameters));
}

// A date as the log shows it.
std::string dateText(std::optional<Protocol::Date> date) {
    if (!date)
        return "(null)";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", Protocol::secondsSince1970(*date));
    return text;
}

// File paths are built from the key in the settings, not from a session's _apiKey. Changing the
// settings' key therefore changes which files are read and written.
std::string settingsApiKey() {
    return Settings::sharedInstance()->apiKey().value_or("");
}

// The value passes through C varargs unchecked, so the pattern must match its type exactly; hence
// the casts at the calls. Text beyond 63 characters is cut off.
std::string format(const char* pattern, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string readText(const std::string& path) {
    std::string text;
    return platform::AtomicFile::read(path, text) ? text : std::string();
}

// The user and system clock ticks of every thread of the process.
std::optional<std::uint64_t> processTicks() {
    std::uint64_t total = 0;
    std::error_code error;
    fs::directory_iterator tasks("/proc/self/task", error);
    if (error)
        return std::nullopt;
    for (const fs::directory_entry& task : tasks) {
        const std::string stat = readText(task.path().string() + "/stat");
        // The command name may hold blanks and brackets: the fields count from the last ")".
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue; // the thread ended meanwhile
        std::string_view rest = std::string_view(stat).substr(close + 1);
        // What follows the last ")" starts with the 3rd field of the line, so index i holds field
        // i + 3: index 11 is the 14th and index 12 the 15th. A line that is too short leaves them
        // at 0.
        std::uint64_t fields[13] = {};
        for (int i = 0; i < 13; ++i) {
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            const std::size_t end = rest.find(' ');
            const std::string_view field = rest.substr(0, end);
            if (i >= 11) // utime and stime, the 14th and 15th fields
                std::from_chars(field.data(), field.data() + field.size(), fields[i]);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        }
        total += fields[11] + fields[12];
    }
    return total;
}

} // namespace

// --- Class operations ---

void TelemetrySession::registerCoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        TelemetryEvent::registerForCoding();
        TelemetryError::registerForCoding();
        platform::CoderRegistry::add<TelemetrySession>(kClassName);
    });
}

TelemetrySession::TelemetrySession() {
    registerCoders();
}

// Starts a new session after rescuing the one a previous run left in the current-session file. The
// order matters: the new session writes to that same path from resetSessionData, so the old
// content must be read and added to the saved records first.
RefPtr<TelemetrySession> TelemetrySession::sessionWithApiKey(const std::string& apiKey,
                                                             std::optional<Date> startTime) {
    // There may be no session object yet whose constructor did this, and the unarchiving below
    // needs the classes registered to rebuild the stored objects.
    registerCoders();
    // What a writer killed at its rename left of the session files.
    platform::AtomicFile::removeStaleTemporaries(currentSessionFilePath(), "analytics current session");
    platform::AtomicFile::removeStaleTemporaries(sessionsFilePath(), "analytics saved sessions");
    const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(currentSessionFilePath());
    // former is a plain pointer, so stored has to outlive its use. Without a former session the
    // crash reporter is not asked, and a pending report stays where it is.
    if (TelemetrySession* former = stored.objectAs<TelemetrySession>()) {
        const RefPtr<Settings> settings = Settings::sharedInstance();
        const RefPtr<TelemetryCrashReporting> reporter = settings->telemetryCrashReporter();
        if (settings->crashReportingEnabled() && reporter && reporter->hasPendingCrashReport()) {
            std::string error;
            // Report data that loads makes data() add one more error entry. If loading fails, the
            // session is still marked and saved, and the report is purged either way, so a later
            // start does not attach it to a different session.
            former->setCrashed(true);
            if (std::optional<Data> report = reporter->loadPendingCrashReportData(&error))
                former->setCrashReportData(std::move(*report));
            else
                TelemetryUtil::log("TelemetrySession: Could not load crash report data: %s", error.c_str());
            reporter->purgePendingCrashReport(nullptr);
        }
        addToSavedSessions(*former);
        TelemetryUtil::log("TelemetrySession: Add crashed former session");
    }
    // The file goes only after the former session was added to the saved list, so a process that
    // dies between the two steps still has it on disk.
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
    if (const PropertyValue::Array* sessions = stored.array())
        return *sessions;
    return {};
}

// The result speaks for the archive write alone, not for the attribute call after it. The whole
// list is rewritten each time, so a caller changes its copy from savedSessions and passes that
// back.
bool TelemetrySession::setSavedSessions(const PropertyValue::Array& sessions) {
    const std::string path = sessionsFilePath();
    const bool written = TelemetryUtil::archiveRootObject(PropertyValue(sessions), path);
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
    return written;
}

// The session is serialized here and stored as bytes, so later changes to the object do not reach
// the saved record. Trimming comes after the append, so the newest session survives whenever the
// maximum is at least 1.
void TelemetrySession::addToSavedSessions(TelemetrySession& session) {
    TelemetryUtil::log("TelemetrySession: Add session with startTime[%s] to saved sessions",
                       dateText(session.startTime()).c_str());
    PropertyValue::Array sessions = savedSessions();
    sessions.emplace_back(session.data());
    removeOldSessionsIfNecessary(sessions);
    setSavedSessions(sessions);
}

// Drops records from the front, where the oldest are because new ones are appended. With a maximum
// of 3 and 5 sessions, excess is 2 and the first two go. A negative maximum counts as 0 and
// empties the list.
void TelemetrySession::removeOldSessionsIfNecessary(PropertyValue::Array& sessions) {
    const std::size_t maximum = static_cast<std::size_t>(std::max(0, maxSessions()));
    // This return also keeps the unsigned subtraction below from wrapping when there are fewer
    // sessions than the maximum.
    if (sessions.size() <= maximum)
        return;
    const std::size_t excess = sessions.size() - maximum;
    TelemetryUtil::log("TelemetrySession: Max sessions allowed[%d] exceeded", maxSessions());
    TelemetryUtil::log("TelemetrySession: Removing [%lu] sessions from saved sessions",
                       static_cast<unsigned long>(excess));
    sessions.erase(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(excess));
}

// A lower maximum does not trim the stored list at once; that happens the next time a session is
// added.
void TelemetrySession::setMaxSessions(int maximum) {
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
    std::error_code ignored;
    fs::remove(currentSessionFilePath(), ignored);
}

// Asking for this path also migrates: when only the old location has a file, a number found there
// is written to the new path. The hash is cast to signed 32 bits, so 0xFFFFFFFF appears in the
// name as -1; another cast would no longer find existing files.
std::string TelemetrySession::initialTimestampFilePath() {
    const std::string path =
        TelemetryUtil::filePathDirectory() + "/.initialTimestamp" +
        std::to_string(static_cast<std::int32_t>(TelemetryUtil::stringHash(settingsApiKey()))) + ".archive";
    std::error_code error;
    const std::string old = oldInitialTimestampFilePathUptilAgentVersion109();
    if (!fs::exists(path, error) && fs::exists(old, error)) {
        const PropertyValue stored = TelemetryUtil::safeUnarchiveObjectWithFile(old);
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

// Keeps three decimals by cutting, not rounding: 37.7749 becomes 37774.9, then 37774, and comes
// back as 37.774, while -122.4194 gives -122.419. A value of 3000000 is clamped and gives
// 2147483.647.
double TelemetrySession::reduceLocationPrecision(double degrees) {
    const double scaled = std::trunc(degrees * 1000.0);
    // Out of the 32-bit range a coordinate is nonsense anyway; it is clamped rather than left undefined.
    const double clamped = std::isnan(scaled) ? 0.0 : std::clamp(scaled, -2147483648.0, 2147483647.0);
    // NaN has become 0 by now; a clamp alone would let it through, and converting it to an integer
    // is undefined.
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
    // This ends in saveToDisk, which archives the whole object, so the key, version, start time
    // and flags have to be set before it.
    resetSessionData();
    TelemetryUtil::log("TelemetrySession: Initialized session from scratch with startTime[%s]",
                       dateText(_startTime).c_str());
}

// Makes the successor of this session and hands it the pending events and, after an upload at the
// pause, the errors reported since. sessionWithApiKey saves any current-session file it finds as a
// former session, so archiveSession, which removes that file, belongs before this call.
RefPtr<TelemetrySession> TelemetrySession::sessionWithNewEventsWithApiKey(const std::string& apiKey,
                                                                          std::optional<Date> startTime) {
    RefPtr<TelemetrySession> session = sessionWithApiKey(apiKey, startTime);
    // Events are written relative to _startTime, so the new session should not start later than
    // what it takes over. With a start at 100 s and a pending event from 95 s, the start moves to
    // 95 s; a missing start takes the event's date.
    const auto startNoLaterThan = [&](std::optional<Date> date) {
        if (date && (!session->_startTime || *session->_startTime > *date))
            session->_startTime = date;
    };
    for (const RefPtr<TelemetryEvent>& event : _pendingEventLog) {
        event->updateID();
        session->putEventIntoLog(event);
        startNoLaterThan(event->started());
    }
    // Worked out before the lists change below, because it looks at both of them. The new session
    // was already saved when it was made, so another write is needed only if something moved.
    const bool moved = !_pendingEventLog.empty() || (_sentAtPause && _errors.size() > _errorsAtPauseUpload);
    _pendingEventLog.clear();
    // The errors reported after the pause's upload took this session would otherwise never be sent.
    if (_sentAtPause) {
        // If the upload took 3 errors and 5 are held now, indexes 3 and 4 move. The total moves by
        // its own difference, because it also includes errors that found no room in the list.
        // Cutting this session back to its marks keeps a second call from handing the same errors
        // over again.
        for (std::size_t i = _errorsAtPauseUpload; i < _errors.size(); ++i) {
            session->_errors.push_back(_errors[i]);
            startNoLaterThan(_errors[i]->date());
        }
        session->_totalErrorCount += _totalErrorCount - _errorCountAtPauseUpload;
        _errors.resize(_errorsAtPauseUpload);
        _totalErrorCount = _errorCountAtPauseUpload;
    }
    if (moved)
        session->saveToDisk();
    return session;
}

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
    // Has to follow the clearing of _sessionParams, which would wipe these figures, and precede
    // the save, so that the file contains them.
    getSessionParametersAtPhase(PhaseStart);
    saveToDisk();
}

// --- Lifecycle ---

void TelemetrySession::pauseSession() {
    // The session is finished as if it ended here, since it may never be resumed: the upload or
    // the file then has an end time and ended events. If it does go on, the next finishSession
    // sets a new end.
    _pauseTime = Protocol::now();
    TelemetryUtil::log("TelemetrySession: Pause session with pauseTime[%s]", dateText(_pauseTime).c_str());
    finishSession();
    // Cleared before the attempt, so that a mark from an earlier pause does not outlast a disabled
    // or failed upload. archiveSession would skip saving the session because of it.
    _sentAtPause = false;
    if (_sessionReportsOnPauseEnabled && sendSessionsToServerIncludingCurrentSession(true)) {
        _sentAtPause = true;
        // These marks record how many errors the upload contained; sessionWithNewEventsWithApiKey
        // moves what came after them. The file is removed because the next start would otherwise
        // save the session and send it a second time.
        _errorsAtPauseUpload = _errors.size();
        _errorCountAtPauseUpload = _totalErrorCount;
        removeCurrentSessionFile();
    } else {
        // Kept in its file when its upload could not be stored either, so that a run that dies now loses
        // nothing.
        saveToDisk();
    }
    Settings::sharedInstance()->savePersistentGlobalsToDisk();
}

void TelemetrySession::markSessionAsResuming() {
    // mergeValidPendingEventLog uses this time as its dividing line: pending events from before it
    // go to this session, later ones to its successor. A session that is not paused gets no mark,
    // and that merge then moves nothing.
    _resumeTime = isPaused() ? std::optional<Date>(Protocol::now()) : std::nullopt;
}

void TelemetrySession::resumeSession() {
    if (!isPaused())
        return;
    // Pauses add up: one of 2000 and a later one of 500 give 2500. The sum needs _pauseTime, so it
    // comes before the reset, and the check above keeps a second resume from adding anything.
    _totalPauseIntervalMillis += Protocol::timeIntervalFrom(_pauseTime, Protocol::now());
    _pauseTime.reset();
    _resumeTime.reset();
    mergePendingEventLog();
    saveToDisk();
    TelemetryUtil::log("TelemetrySession: Resume session with resumeTime[%s]",
                       dateText(Protocol::now()).c_str());
}

// Saves the session as a record without trying an upload, so that another can take its place. The
// merge has to come before addToSavedSessions, because data() writes _eventLog and leaves pending
// events out, and before _resumeTime is cleared, because it compares against that time.
void TelemetrySession::archiveSession() {
    // A session the upload at its pause took is not saved again; the other saved records stay either way.
    // What was reported in the background after that upload stays pending, and the session that replaces
    // this one takes it over.
    if (!_sentAtPause) {
        mergeValidPendingEventLog();
        addToSavedSessions(*this);
    }
    _resumeTime.reset();
    removeCurrentSessionFile();
}

void TelemetrySession::endSession() {
    finishSession();
    // Saved only when its own upload could not be stored: a stored body is sent until the service takes
    // it, and a saved copy would reach the service a second time with the next start's upload.
    if (!_sessionReportsOnCloseEnabled || !sendSessionsToServerIncludingCurrentSession(true))
        addToSavedSessions(*this);
    removeCurrentSessionFile();
    Settings::sharedInstance()->savePersistentGlobalsToDisk();
}

void TelemetrySession::endSessionAsync() {
    // The captured reference keeps the session alive until the queued block has run, even if the
    // caller drops its own. The block goes to whichever queue is current at this call.
    RefPtr<TelemetrySession> self(this);
    platform::DispatchQueue::current()->async([self] { self->endSession(); });
}

void TelemetrySession::finishSession() {
    // Set first, because endTimedEvents gives this time to the events it ends, and sessionLength
    // returns -1 without it.
    _endTime = Protocol::now();
    TelemetryUtil::log("TelemetrySession: Finish session with endTime[%s]", dateText(_endTime).c_str());
    endTimedEvents();
    getSessionParametersAtPhase(PhaseEnd);
}

void TelemetrySession::saveToDisk() {
    // Archives the object through encodeWithCoder rather than the upload record, so that the next
    // start can decode it, attach a crash report and only then serialize it. A failed write is not
    // reported to the caller.
    const std::string path = currentSessionFilePath();
    TelemetryUtil::archiveRootObject(PropertyValue(this), path);
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
}

void TelemetrySession::getSessionParametersAtPhase(int phase) {
    if (phase != PhaseStart && phase != PhaseEnd)
        return;
    // Suffixed figures are kept once for the start and once for the end. Those without a suffix,
    // such as memory.total and disk.size.used, are overwritten by the later phase.
    const std::string suffix = phase == PhaseStart ? ".start" : ".end";
    const MemoryFigures memory = memoryFigures();
    _sessionParams["memory.total"] =
        format("%llu",
               static_cast<unsigned long long>(memory.wired + memory.active + memory.inactive + memory.free));
    _sessionParams["memory.used.wired" + suffix] =
        format("%llu", static_cast<unsigned long long>(memory.wired));
    _sessionParams["memory.used.active" + suffix] =
        format("%llu", static_cast<unsigned long long>(memory.active));
    _sessionParams["memory.used.inactive" + suffix] =
        format("%llu", static_cast<unsigned long long>(memory.inactive));
    _sessionParams["cpu.load" + suffix] = format("%f", static_cast<double>(cpuLoadOfAllThreads()));
    _sessionParams["boot.time"] = format("%ld", TelemetryUtil::lastBootTime());
    const std::uint64_t disk = TelemetryUtil::getDiskSize();
    const std::uint64_t free = TelemetryUtil::getFreeDiskspace();
    _sessionParams["disk.size.total"] = format("%llu", static_cast<unsigned long long>(disk));
    // The subtraction is unsigned, so a free figure larger than the size is reported as 0 used
    // instead of wrapping to a huge number.
    _sessionParams["disk.size.used"] =
        format("%llu", static_cast<unsigned long long>(disk >= free ? disk - free : 0));
    _sessionParams["battery.remaining" + suffix] =
        format("%f", static_cast<double>(TelemetryUtil::getBatteryLevel()));
    _sessionParams["battery.charging" + suffix] =
        format("%d", TelemetryUtil::getBatteryState() == TelemetryUtil::BatteryCharging ? 1 : 0);
}

// Gives bytes rounded down to whole pages: with 4096-byte pages, 10 kB is 10240 bytes, which makes
// 2 pages and returns 8192. A name that is not in the text, or a page size of 0 or less, gives 0.
TelemetrySession::MemoryFigures TelemetrySession::memoryFiguresFrom(std::string_view meminfo, long pageSize) {
    MemoryFigures figures;
    const auto pages = [&](std::string_view name) -> std::uint64_t {
        // Each line is "Name:   1234 kB"; the name is matched whole, at a line's start.
        const std::string key = std::string(name) + ":";
        // Steps from line start to line start until the key matches. The colon in the key keeps
        // "Active" from matching "Active(anon):". When no line matches, the position ends at the
        // text's size, which the check after the loop takes as not found.
        std::size_t at = 0;
        while (at < meminfo.size() && meminfo.compare(at, key.size(), key) != 0) {
            at = meminfo.find('\n', at);
            at = at == std::string_view::npos ? meminfo.size() : at + 1;
        }
        if (at >= meminfo.size())
            return 0;
        at += key.size();
        while (at < meminfo.size() && meminfo[at] == ' ')
            ++at;
        std::uint64_t kilobytes = 0;
        std::from_chars(meminfo.data() + at, meminfo.data() + meminfo.size(), kilobytes);
        return pageSize > 0 ? kilobytes * 1024 / static_cast<std::uint64_t>(pageSize) : 0;
    };
    // Whole pages, as the counts were.
    const std::uint64_t size = pageSize > 0 ? static_cast<std::uint64_t>(pageSize) : 0;
    figures.wired = pages("Unevictable") * size;
    figures.active = pages("Active") * size;
    figures.inactive = pages("Inactive") * size;
    figures.free = pages("MemFree") * size;
    return figures;
}

TelemetrySession::MemoryFigures TelemetrySession::memoryFigures() {
    const std::string meminfo = readText("/proc/meminfo");
    if (meminfo.empty())
        TelemetryUtil::log("Failed to fetch vm statistics");
    return memoryFiguresFrom(meminfo, ::sysconf(_SC_PAGESIZE));
}

// Returns a percentage of one processor, so several busy threads can exceed 100. At 100 ticks a
// second, 150 new ticks are 1.5 s of work, and over 3 s that gives 50. A failed reading gives -1
// and leaves the previous one in place.
float TelemetrySession::cpuLoadOfAllThreads() {
    // The load since the previous reading of any session; the first reading measures from the process's
    // start.
    static std::mutex mutex;
    static std::optional<std::pair<double, std::uint64_t>> previous;
    const std::optional<std::uint64_t> ticks = processTicks();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ticks || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1.0f;
    const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    std::lock_guard lock(mutex);
    double since = 0;
    std::uint64_t before = 0;
    if (previous) {
        std::tie(since, before) = *previous;
    } else {
        // The process's start in seconds after boot, the 22nd field of its stat line.
        const std::string stat = readText("/proc/self/stat");
        const std::size_t close = stat.rfind(')');
        std::uint64_t start = 0;
        if (close != std::string::npos) {
            // Skipping the bracket and the blank after it puts field 3 in front. The loop then
            // removes fields 3 to 21, so that field 22 is what gets parsed.
            std::string_view rest = std::string_view(stat).substr(close + 2);
            for (int field = 3; field < 22 && !rest.empty(); ++field)
                rest.remove_prefix(std::min(rest.size(), rest.find(' ') + 1));
            std::from_chars(rest.data(), rest.data() + rest.size(), start);
        }
        since = static_cast<double>(start) / static_cast<double>(ticksPerSecond);
    }
    // Replaced only after since and before were taken from the old pair. It is stored even when
    // the elapsed time turns out to be 0, so the next call measures from this reading.
    previous = std::make_pair(seconds, *ticks);
    const double elapsed = seconds - since;
    if (elapsed <= 0)
        return 0.0f;
    // Threads that ended since take their ticks with them: the sum never goes below none.
    const double used =
        *ticks > before ? static_cast<double>(*ticks - before) / static_cast<double>(ticksPerSecond) : 0.0;
    return static_cast<float>(used / elapsed * 100.0);
}

// Answers 0 for an untracked key, 1 for a new or changed value and 2 for one that equals the
// stored value. It is more than a query, because it stores the new digest: asked twice in a row
// about a changed value, it answers 1 and then 2.
int TelemetrySession::updateIfTrackedAndChangedPropertyValue(const std::string& value,
                                                             const std::string& key) {
    if (std::find(std::begin(kTrackedKeys), std::end(kTrackedKeys), key) == std::end(kTrackedKeys))
        return 0;
    // Digests are enough here, since the one question asked of them later is whether the value is
    // still the same. A different salt would make each tracked value look new once.
    const std::string salt(TelemetryUtil::kFixedSalt.begin(), TelemetryUtil::kFixedSalt.end());
    const std::string keyDigest = TelemetryUtil::md5String(key + salt);
    const std::string valueDigest = TelemetryUtil::md5String(value + salt);
    int code = 1;
    Settings::sharedInstance()->editPersistentGlobalsMap([&](Settings::GlobalsMap& map) {
        const auto found = map.find(keyDigest);
        if (found != map.end() && found->second == valueDigest)
            code = 2;
        else
            map.insert_or_assign(keyDigest, valueDigest);
    });
    return code;
}

// --- Uploads ---

bool TelemetrySession::sendSessionsToServerIncludingCurrentSession(bool includeCurrent) {
    // Puts the saved records and, if asked, this session into one body for the sender. True means
    // that the sender stored the body, not that the service has received it; pauseSession and
    // endSession decide by it whether the session must be kept.
    const RefPtr<Settings> settings = Settings::sharedInstance();
    // While optOutSessionPending is set, an opted-out user still gets one last upload. Without it
    // the saved sessions are discarded, and false tells the caller that nothing was taken.
    if (TelemetryUtil::hasUserOptedOut() && !settings->optOutSessionPending()) {
        TelemetryUtil::log("TelemetrySession: User is opted out, not sending session report");
        setSavedSessions({});
        return false;
    }
    TelemetryUtil::log("TelemetrySession: Sending sessions to server, include current %s",
                       includeCurrent ? "YES" : "NO");
    PropertyValue::Array sessions = savedSessions();
    // The saved entries are already bytes, while this session goes in as an object that
    // dataForSessions serializes. The array is a copy, so the stored list does not change here.
    if (includeCurrent)
        sessions.emplace_back(this);
    const bool pending = settings->optOutSessionPending();
    settings->setOptOutSessionPending(false);
    const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
    const bool stored = sender && sender->sendSessionsData(dataForSessions(sessions));
    TelemetryUtil::log("TelemetrySession: Scheduled send %lu session(s).",
                       static_cast<unsigned long>(sessions.size()));
    // Only a stored body lets the saved sessions go; otherwise they wait for the next upload, and so does
    // the opted-out user's last one.
    if (stored)
        setSavedSessions({});
    else if (pending)
        settings->setOptOutSessionPending(true);
    return stored;
}

// Looks for the first date under this API key in the keychain, then in the archive file, and falls
// back to this session's start. If the stored key differs from _apiKey, both older sources are
// passed over, so a new key begins with a date of its own.
TelemetrySession::Date TelemetrySession::initialTimestamp() {
    const RefPtr<TelemetryKeychainWrapper> keychain =
        TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
    bool sameKey = true;
    if (keychain) {
        const std::optional<std::string> storedKey =
            keychain->stringForKey(TelemetryKeychainWrapper::kApiKey);
        if (!storedKey || *storedKey != _apiKey) {
            // A missing key does not rule out an older date; a different one does. The current key
            // is stored at once, so the next call finds it equal and accepts the stamp written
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
    if (sameKey) {
        const PropertyValue legacy = TelemetryUtil::safeUnarchiveObjectWithFile(initialTimestampFilePath());
        if (legacy.isNumber()) {
            const Date date = Protocol::dateWithSecondsSince1970(legacy.toDouble());
            TelemetryUtil::log("TelemetrySession: Initial timestamp[%s] from legacy source",
                               dateText(date).c_str());
            if (keychain)
                keychain->setObject(legacy, TelemetryKeychainWrapper::kSessionTimestampKey);
            return date;
        }
    }
    // After a change of key, the date stored here replaces the stamp kept under the former key. A
    // session without a start takes the present moment.
    const Date date = _startTime.value_or(Protocol::now());
    if (keychain)
        keychain->setObject(PropertyValue(Protocol::secondsSince1970(date)),
                            TelemetryKeychainWrapper::kSessionTimestampKey);
    TelemetryUtil::log("TelemetrySession: Initial timestamp[%s] created and saved", dateText(date).c_str());
    return date;
}

bool TelemetrySession::sentReportSuccessful() const {
    const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
    return sender && sender->everSentReportSuccessfully();
}

// --- User data, location, page views, purchases ---

void TelemetrySession::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                                   float verticalAccuracy) {
    // Accuracy is the mean of the two absolute values, cut like the coordinates: 10 and -4 give 7.
    // The reduction happens before anything is stored, so neither the file nor the upload holds
    // finer positions.
    _latitude = reduceLocationPrecision(latitude);
    _longitude = reduceLocationPrecision(longitude);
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

// The match is exact: "M" or any other text sets GenderUnknown, which also discards an earlier
// answer.
void TelemetrySession::setGenderAsString(const std::string& gender) {
    _gender = gender == "m" ? GenderMale : gender == "f" ? GenderFemale : GenderUnknown;
    TelemetryUtil::log("TelemetrySession: given gender [%s], _gender = [%d]", gender.c_str(), _gender);
}

// Stores a birth date instead of the age, namely the first day of the birth year in local time:
// with a current tm_year of 125, an age of 30 gives 95. Ages outside 1 to 150 are ignored and
// leave the earlier value.
void TelemetrySession::setAgeInYears(int years) {
    if (years < 1 || years > 150)
        return;
    const std::time_t now = static_cast<std::time_t>(std::floor(Protocol::secondsSince1970(Protocol::now())));
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return;
    std::tm birth{};
    birth.tm_year = local.tm_year - years;
    birth.tm_mon = 0;
    birth.tm_mday = 1;
    // A negative value lets mktime work out whether daylight saving applied on that day.
    birth.tm_isdst = -1;
    const std::time_t born = std::mktime(&birth);
    if (born == static_cast<std::time_t>(-1) && birth.tm_year != 69)
        return;
    _age = Protocol::dateWithSecondsSince1970(static_cast<double>(born));
    TelemetryUtil::log("TelemetrySession: set age to [%s]", dateText(_age).c_str());
}

// A view counts only if more than kPageViewDebounceSeconds passed since the last counted one. That
// date lives in the settings, so the limit also holds across a change of session. A skipped view
// leaves the date alone, so a run of quick views does not push the limit further out.
void TelemetrySession::maybeIncrementPageView() {
    const RefPtr<Settings> settings = Settings::sharedInstance();
    const Date now = Protocol::now();
    const std::optional<Date> last = settings->lastPageViewDate();
    if (last &&
        Protocol::secondsSince1970(now) - Protocol::secondsSince1970(*last) <= kPageViewDebounceSeconds)
        return;
    ++_pageViewCount;
    settings->setLastPageViewDate(now);
}

void TelemetrySession::recordPurchaseItem(const PropertyValue& item) {
    if (item.isNull())
        return;
    _purchaseItems.push_back(item);
    saveToDisk();
}

// --- Flags ---

void TelemetrySession::setEventLoggingEnabled(bool enabled) {
    // While this is off, putEventIntoLog still counts events but keeps none of them, and marks the
    // log as incomplete.
    TelemetryUtil::log("TelemetrySession: Event logging enabled[%d]", enabled);
    _eventLoggingEnabled = enabled;
}

// Decides whether recordError keeps the live reports passed to it. Whether a former run's crash
// report is picked up depends on the flag in the settings instead.
void TelemetrySession::setCrashReportingEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Crash reporting enabled[%d]", enabled);
    _crashReportingEnabled = enabled;
}

void TelemetrySession::setSessionReportsOnCloseEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Session reports on close enabled[%d]", enabled);
    _sessionReportsOnCloseEnabled = enabled;
}

void TelemetrySession::setSessionReportsOnPauseEnabled(bool enabled) {
    TelemetryUtil::log("TelemetrySession: Session reports on pause enabled[%d]", enabled);
    _sessionReportsOnPauseEnabled = enabled;
}

// --- Offsets ---

std::int64_t TelemetrySession::timeIntervalSinceSessionStart(std::optional<Date> date) const {
    return Protocol::timeIntervalFrom(_startTime, date);
}

// A session without an end gives -1, which data() writes as it stands. Paused time is included,
// because the length runs from start to end; the record has the pause total as a field of its own.
std::int64_t TelemetrySession::sessionLength() const {
    return _endTime ? timeIntervalSinceSessionStart(_endTime) : -1;
}

// --- Events ---

void TelemetrySession::recordEvent(const std::string& name, const TelemetryEvent::Parameters& parameters,
                                   bool timed) {
    TelemetryUtil::log("TelemetrySession: Attempting to record Event eventName[%s] with parameters[%s]",
                       name.c_str(), describe(parameters).c_str());
    // An event without a name or with too many parameters is dropped and not even counted, but
    // _eventLogComplete turns false so that the record shows a gap. Exactly kMaxParameters
    // parameters still pass.
    if (name.empty()) {
        _eventLogComplete = false;
        TelemetryUtil::logError("TelemetrySession: Not logging Event eventName[%s] due to invalid eventName",
                                name.c_str());
        return;
    }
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
    // An upload at the pause may already have taken the session, so the event waits until a resume
    // merges it or a successor takes it. The limits of putEventIntoLog apply to it only then.
    if (isPaused()) {
        _pendingEventLog.push_back(event);
        TelemetryUtil::log("TelemetrySession: Event log for eventName[%s] put to pending", name.c_str());
    } else {
        putEventIntoLog(event);
    }
}

// Counting and keeping have separate limits. A new name beyond kMaxEventNames loses the event
// entirely, while a known name is counted even when the log is full or logging is off. The count
// for a name can therefore say 5 with 3 events in the log; either kind of loss clears
// _eventLogComplete.
void TelemetrySession::putEventIntoLog(const RefPtr<TelemetryEvent>& event) {
    const std::string& name = event->name();
    auto count = _eventCounts.find(name);
    if (count == _eventCounts.end()) {
        if (_eventCounts.size() >= kMaxEventNames) {
            _eventLogComplete = false;
            return;
        }
        count = _eventCounts.emplace(name, 0).first;
    }
    ++count->second;
    TelemetryUtil::log("TelemetrySession: Event count for eventName[%s] updated to count[%d]", name.c_str(),
                       count->second);
    if (_eventLog.size() < kMaxLoggedEvents && _eventLoggingEnabled) {
        _eventLog.push_back(event);
        TelemetryUtil::log("TelemetrySession: Recording event eventName[%s] with parameters[%s] complete",
                           name.c_str(), describe(event->parameters()).c_str());
    } else {
        _eventLogComplete = false;
    }
}

// Ends one event per call, the first unterminated one of that name, and looks through the
// session's log before the pending one. Without a match nothing changes.
void TelemetrySession::endTimedEvent(const std::string& name, const TelemetryEvent::Parameters& parameters) {
    for (const auto* log : {&_eventLog, &_pendingEventLog})
        for (const RefPtr<TelemetryEvent>& event : *log)
            if (event->isUnterminated() && event->name() == name) {
                event->setEnded(TelemetryProtocolData::now());
                event->updateParameters(parameters);
                TelemetryUtil::log("TelemetrySession: event named[%s] ended", name.c_str());
                return;
            }
}

// Events ended here are marked, so the next finish moves their end: one still running at a pause
// at 60 s and at the session's end at 200 s is recorded as ending at 200 s. An event that is
// neither unterminated nor marked keeps its end.
void TelemetrySession::endTimedEvents() {
    TelemetryUtil::log("TelemetrySession: ending all unterminated timed events with _endTime[%.3f]...",
                       _endTime ? TelemetryProtocolData::secondsSince1970(*_endTime) : 0.0);
    for (const auto* log : {&_eventLog, &_pendingEventLog})
        for (const RefPtr<TelemetryEvent>& event : *log)
            if (event->isUnterminated() || event->automaticallyEnded()) {
                event->setEnded(_endTime);
                event->setAutomaticallyEnded(true);
                TelemetryUtil::log("TelemetrySession: forcefully terminated event named[%s]",
                                   event->name().c_str());
            }
    TelemetryUtil::log("TelemetrySession: ...finished ending un-ended timed events.");
}

void TelemetrySession::mergePendingEventLog() {
    std::vector<RefPtr<TelemetryEvent>> pending;
    pending.swap(_pendingEventLog);
    for (const RefPtr<TelemetryEvent>& event : pending)
        putEventIntoLog(event);
}

// With a resume mark at 50, an event started at 40 joins this session's log, while one from 55, or
// one without a start, stays pending for the successor.
void TelemetrySession::mergeValidPendingEventLog() {
    if (!_resumeTime)
        return;
    std::vector<RefPtr<TelemetryEvent>> later;
    for (RefPtr<TelemetryEvent>& event : _pendingEventLog) {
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
    // Counted before the limit is checked, so the total goes on rising when the list is full. The
    // list keeps the first kMaxErrors errors.
    ++_totalErrorCount;
    if (_errors.size() >= kMaxErrors) {
        TelemetryUtil::log("TelemetrySession: Error id[%s] not recorded", errorId.c_str());
    } else {
        const Data report = _crashReportingEnabled ? liveReport : Data();
        RefPtr<TelemetryError> error =
            TelemetryError::errorWithString(errorId, message, exceptionString, errorType, report);
        _errors.push_back(error);
        TelemetryUtil::log("TelemetrySession: Error id[%d] updated", error->errorID());
    }
    // Once the pause's upload took the session, a file of it would send it again after a kill; the error
    // waits in memory for the resume or the next session instead.
    if (!(_sentAtPause && isPaused()))
        saveToDisk();
}

void TelemetrySession::recordError(const std::string& errorId, const std::string& message,
                                   const std::exception* exception, const Data& liveReport) {
    // A null exception is allowed and described as "nil". The exception is turned into text here,
    // so nothing refers to it after the call.
    const std::string described =
        exception ? TelemetryUtil::exceptionName(*exception) + ": " + exception->what() : "nil";
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and exception[%s]",
                       errorId.c_str(), message.c_str(), described.c_str());
    recordError(errorId, message, described, TelemetryError::Exception, liveReport);
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and exception[%s] complete",
                       errorId.c_str(), message.c_str(), described.c_str());
}

void TelemetrySession::recordError(const std::string& errorId, const std::string& message,
                                   const std::error_code& error, const Data& liveReport) {
    const std::string described = error.message() + ": " + error.category().name();
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and error[%s]",
                       errorId.c_str(), message.c_str(), described.c_str());
    recordError(errorId, message, described, TelemetryError::ErrorObject, liveReport);
    TelemetryUtil::log("TelemetrySession: Recording error id[%s] with message[%s] and error[%s] complete",
                       errorId.c_str(), message.c_str(), described.c_str());
}

// --- Records ---

TelemetrySession::Data TelemetrySession::data() {
    // Builds the upload record. Its fields carry no names, so the order and type of the appends
    // are the format, and moving one shifts everything a reader finds after it. The locale and
    // time zone go into the parameters as well, because they are tracked keys and get a change
    // code there.
    _sessionParams["device.locale"] = _locale;
    _sessionParams["default.timezone"] = _timeZone;
    Data out;
    Protocol::appendUshort(_serializationVersion == 0 ? kSerializationVersion : _serializationVersion, out);
    Protocol::appendString(_appVersion, out);
    Protocol::appendTimestamp(_startTime, out);
    Protocol::appendLong(sessionLength(), out);
    Protocol::appendLong(_totalPauseIntervalMillis, out);
    Protocol::appendUshort(static_cast<std::int64_t>(_sessionParams.size()), out);
    for (const auto& [key, value] : _sessionParams) {
        Protocol::appendString(key, out);
        Protocol::appendString(value, out);
        Protocol::appendByte(updateIfTrackedAndChangedPropertyValue(value, key), out);
    }
    Protocol::appendString(_locale, out);
    Protocol::appendString(_timeZone, out);
    Protocol::appendByte(TelemetryNetworkUtil::networkStatus(), out);
    Protocol::appendString(userID(), out);
    Protocol::appendBoolean(true, out);
    Protocol::appendDouble(_latitude, out);
    Protocol::appendDouble(_longitude, out);
    Protocol::appendFloat(_accuracy, out);
    Protocol::appendInt(_pageViewCount, out);
    Protocol::appendByte(_gender, out);
    // The flag tells a reader whether a date follows; without it, a missing age would shift the
    // later fields.
    Protocol::appendBoolean(_age.has_value(), out);
    if (_age)
        Protocol::appendTimestamp(_age, out);
    Protocol::appendUshort(static_cast<std::int64_t>(_eventCounts.size()), out);
    for (const auto& [name, count] : _eventCounts) {
        Protocol::appendString(name, out);
        Protocol::appendInt(count, out);
    }
    Protocol::appendUshort(static_cast<std::int64_t>(_eventLog.size()), out);
    for (const RefPtr<TelemetryEvent>& event : _eventLog) {
        const Data record = event->dataRelativeToSessionStart(_startTime);
        out.insert(out.end(), record.begin(), record.end());
    }
    Protocol::appendBoolean(_eventLogComplete, out);
    const bool crash = !_crashReportData.empty();
    // The crash report counts as one more error in both numbers, and the block after the loop
    // writes that extra entry. The second number must equal the entries that follow: 3 errors and
    // a crash give 4.
    Protocol::appendInt(_totalErrorCount + (crash ? 1 : 0), out);
    Protocol::appendUshort(static_cast<std::int64_t>(_errors.size()) + (crash ? 1 : 0), out);
    std::uint16_t largestId = 0;
    for (const RefPtr<TelemetryError>& error : _errors) {
        error->appendToData(out);
        largestId = std::max(largestId, static_cast<std::uint16_t>(error->errorID()));
    }
    if (crash) {
        // The id continues after the largest one in the list: errors 3 and 7 are followed by 8,
        // and an empty list gives 1.
        Protocol::appendUshort(largestId + 1, out);
        Protocol::appendTimestamp(Protocol::now(), out);
        Protocol::appendString("", out);
        Protocol::appendString("", out);
        Protocol::appendString("", out);
        Protocol::appendByte(TelemetryError::Crash, out);
        Protocol::appendByte(1, out);
        Protocol::appendLargeData(_crashReportData, out);
    }
    Protocol::appendUshort(0, out);
    Protocol::appendUshort(0, out);
    return out;
}

// Wraps the records in a body with a header, device ids, properties, launch options and origins
// before them, and cookies and a checksum after them. Key, version and start time in the header
// come from this session, even when only saved records are sent.
TelemetrySession::Data TelemetrySession::dataForSessions(const PropertyValue::Array& sessions) {
    const RefPtr<Settings> settings = Settings::sharedInstance();
    Data out;
    Protocol::appendUshort(29, out);
    Protocol::appendUshort(4, out);
    Protocol::appendUshort(1, out);
    Protocol::appendLong(0, out);
    Protocol::appendUshort(0, out);
    Protocol::appendUshort(TelemetryUtil::isIPad() ? 8 : 2, out);
    Protocol::appendUshort(kAgentVersion, out);
    Protocol::appendTimestamp(Protocol::now(), out);
    Protocol::appendString(_apiKey, out);
    Protocol::appendString(_appVersion, out);

    const std::optional<std::string> advertising = TelemetryUtil::getTelemetryId();
    const std::optional<std::string> vendor = TelemetryUtil::getIdentifierForVendor();
    const std::optional<platform::Digest::Sha1> hardware = TelemetryUtil::getMACUID();
    // This count must match the three conditions below: with two ids present it is 2, and two
    // pairs of number and value follow. Another kind of id has to be added in both places.
    Protocol::appendUshort(int(advertising.has_value()) + int(vendor.has_value()) + int(hardware.has_value()),
                           out);
    if (advertising) {
        Protocol::appendUshort(7, out);
        Protocol::appendString(*advertising, out);
    }
    if (vendor) {
        Protocol::appendUshort(6, out);
        Protocol::appendString(*vendor, out);
    }
    if (hardware) {
        Protocol::appendUshort(4, out);
        Protocol::appendShortData(*hardware, out);
    }
    Protocol::appendByte(0, out);
    Protocol::appendBoolean(sentReportSuccessful(), out);
    Protocol::appendBoolean(TelemetryUtil::isAdTrackingEnabled(), out);
    Protocol::appendTimestamp(initialTimestamp(), out);
    Protocol::appendTimestamp(_startTime, out);

    const TelemetryUtil::Rect screen = TelemetryUtil::deviceScreenBounds();
    const std::pair<const char*, std::string> properties[] = {
        {"device.model.1", TelemetryUtil::devicePlatform()},
        {"device.os.version", platform::SystemVersion::kEmulated},
        {"device.arch", TelemetryUtil::deviceArchitecture()},
        {"scr.width", std::to_string(static_cast<long long>(screen.width))},
        {"scr.height", std::to_string(static_cast<long long>(screen.height))},
    };
    Protocol::appendUshort(static_cast<std::int64_t>(std::size(properties)), out);
    for (const auto& [key, value] : properties) {
        Protocol::appendString(key, out);
        Protocol::appendString(value, out);
        // As in data(), asking also stores the digest, so a changed tracked value gets 1 once and
        // 2 afterwards. device.arch is not tracked and gets 0.
        Protocol::appendByte(updateIfTrackedAndChangedPropertyValue(value, key), out);
    }
    Protocol::appendUshort(0, out);
    Protocol::appendBoolean(false, out);

    const Settings::LaunchOptions launchOptions = settings->launchOptions();
    Protocol::appendUshort(static_cast<std::int64_t>(launchOptions.size()), out);
    for (const auto& [key, value] : launchOptions) {
        Protocol::appendString(key, out);
        // Options are written in one shape, a count and that many strings: an array of 3 gives 3
        // and three strings, a single value gives 1 and one string.
        if (const PropertyValue::Array* values = value.array()) {
            Protocol::appendUshort(static_cast<std::int64_t>(values->size()), out);
            for (const PropertyValue& element : *values)
                Protocol::appendString(TelemetryUtil::describe(element), out);
        } else {
            Protocol::appendUshort(1, out);
            Protocol::appendString(TelemetryUtil::describe(value), out);
        }
    }
    const std::vector<Settings::OriginSet> origins = settings->originSets();
    Protocol::appendUshort(static_cast<std::int64_t>(origins.size()), out);
    for (const Settings::OriginSet& origin : origins) {
        Protocol::appendString(origin.originName, out);
        Protocol::appendUshort(static_cast<std::int64_t>(origin.parameters.size()), out);
        for (const auto& [key, value] : origin.parameters) {
            Protocol::appendString(key, out);
            Protocol::appendString(TelemetryUtil::describe(value), out);
        }
    }

    // The records go straight into the body, which grows once: a body of fifty full sessions is megabytes,
    // and every further copy of it costs the queue time. Their count is filled in after them.
    std::size_t recordBytes = 0;
    for (const PropertyValue& entry : sessions)
        if (const PropertyValue::Data* saved = entry.data())
            recordBytes += saved->size();
    // Two bytes are for the count, and the 4096 leave room for what recordBytes does not cover,
    // such as a session still held as an object. If that is too little, the vector simply grows
    // again.
    out.reserve(out.size() + 2 + recordBytes + 4096);
    const std::size_t countAt = out.size();
    Protocol::appendUshort(0, out);
    std::size_t count = 0;
    for (const PropertyValue& entry : sessions) {
        // The try is inside the loop so that a bad entry is reported and left out while the others
        // still go. A live session is serialized into its own buffer first, so a failure partway
        // leaves no half record in the body.
        try {
            if (const PropertyValue::Data* saved = entry.data()) {
                out.insert(out.end(), saved->begin(), saved->end());
                ++count;
            } else if (TelemetrySession* session = entry.objectAs<TelemetrySession>()) {
                const Data record = session->data();
                out.insert(out.end(), record.begin(), record.end());
                ++count;
            } else {
                throw std::invalid_argument("a saved session that is not a session record: " +
                                            TelemetryUtil::describe(entry));
            }
        } catch (const std::exception& exception) {
            TelemetryUtil::handleException(exception);
        }
    }
    // The placeholder gets the number of records really written, which is lower than the array's
    // size if entries were left out. The high byte comes first: 300 becomes 0x01 and 0x2C.
    out[countAt] = static_cast<std::uint8_t>(count >> 8);
    out[countAt + 1] = static_cast<std::uint8_t>(count);

    const Settings::CookiesMap cookies = settings->persistentCookiesMap();
    Protocol::appendUshort(static_cast<std::int64_t>(cookies.size()), out);
    for (const auto& [key, value] : cookies) {
        Protocol::appendShortData(key, out);
        Protocol::appendShortData(value, out);
    }
    // Covers the bytes before it, so it has to be appended last, after the record count was filled
    // in.
    Protocol::appendInt(static_cast<std::int32_t>(TelemetryUtil::dataChecksum(out)), out);
    return out;
}

// --- Archive ---

void TelemetrySession::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The keys must match those in initWithCoder, or a value is lost on the way back. The archive
    // restores the object, so it also holds what the upload record leaves out, such as pending
    // events and the pause time.
    coder.encodeInt("serializationVersion", kSerializationVersion);
    TelemetryUtil::encodeDate(coder, "startTime", _startTime);
    TelemetryUtil::encodeDate(coder, "endTime", _endTime);
    TelemetryUtil::encodeDate(coder, "pauseTime", _pauseTime);
    coder.encodeInt("pauseIntervalMillis", _totalPauseIntervalMillis);
    PropertyValue::Dictionary params;
    for (const auto& [key, value] : _sessionParams)
        params.emplace(key, value);
    coder.encode("sessionParams", PropertyValue(std::move(params)));
    PropertyValue::Dictionary counts;
    for (const auto& [name, count] : _eventCounts)
        counts.emplace(name, count);
    coder.encode("eventCounts", PropertyValue(std::move(counts)));
    const auto objects = [](const auto& list) {
        PropertyValue::Array items;
        items.reserve(list.size());
        for (const auto& item : list)
            items.emplace_back(item.get());
        return PropertyValue(std::move(items));
    };
    coder.encode("pendingEventLog", objects(_pendingEventLog));
    coder.encode("eventLog", objects(_eventLog));
    coder.encodeBool("eventLogComplete", _eventLogComplete);
    coder.encode("errors", objects(_errors));
    coder.encodeInt("totalErrorCount", _totalErrorCount);
    coder.encode("purchaseItems", PropertyValue(_purchaseItems));
    coder.encodeDouble("latitude", _latitude);
    coder.encodeDouble("longitude", _longitude);
    coder.encodeFloat("accuracy", _accuracy);
    coder.encodeBool("crashed", _crashed);
    // data() uses the same test for emptiness to decide whether the record gets a crash entry.
    if (!_crashReportData.empty())
        coder.encodeData("crashReportData", _crashReportData);
    coder.encodeString("apiKey", _apiKey);
    coder.encodeString("appVersion", _appVersion);
    coder.encodeString("userID", userID());
    coder.encodeInt("pageViewCount", _pageViewCount);
    coder.encodeString("locale", _locale);
    coder.encodeString("timeZone", _timeZone);
    TelemetryUtil::encodeDate(coder, "age", _age);
    coder.encodeInt("gender", _gender);
    coder.encodeBool("sentAtPause", _sentAtPause);
}

RefPtr<TelemetrySession> TelemetrySession::initWithCoder(platform::KeyedUnarchiver& coder) {
    const std::int64_t version = coder.decodeInt("serializationVersion");
    // A version of 1 or more has to be the present one, or the archive is refused with null. A
    // lower one is let through, and the session is then marked with the present version.
    if (version >= 1 && version != kSerializationVersion)
        return nullptr;
    // Made without initWithAPIKey, which would end in saveToDisk and write over the
    // current-session file.
    auto session = RefPtr<TelemetrySession>::make();
    session->_serializationVersion = kSerializationVersion;
    session->_startTime = TelemetryUtil::decodeDate(coder, "startTime");
    session->_endTime = TelemetryUtil::decodeDate(coder, "endTime");
    session->_pauseTime = TelemetryUtil::decodeDate(coder, "pauseTime");
    session->_totalPauseIntervalMillis = coder.decodeInt("pauseIntervalMillis");
    // Entries of another type are skipped, and those past the limit are left out, so an odd or
    // oversized archive still yields a usable session.
    if (const PropertyValue params = coder.decode("sessionParams"); const auto* entries = params.dictionary())
        for (const auto& [key, value] : *entries)
            if (const std::string* text = value.string();
                text && session->_sessionParams.size() < kMaxSessionParams)
                session->_sessionParams.emplace(key, *text);
    if (const PropertyValue counts = coder.decode("eventCounts"); const auto* entries = counts.dictionary())
        for (const auto& [name, count] : *entries)
            if (count.isNumber() && session->_eventCounts.size() < kMaxEventNames)
                session->_eventCounts.emplace(name, static_cast<std::int32_t>(count.toInteger()));
    // Reads either event list. Entries that are not events are skipped, at most kMaxLoggedEvents
    // are taken, and their order is kept.
    const auto readEvents = [&](std::string_view key, std::vector<RefPtr<TelemetryEvent>>& into) {
        const PropertyValue stored = coder.decode(key);
        if (const PropertyValue::Array* items = stored.array())
            for (const PropertyValue& item : *items)
                if (TelemetryEvent* event = item.objectAs<TelemetryEvent>();
                    event && into.size() < kMaxLoggedEvents)
                    into.emplace_back(event);
    };
    readEvents("pendingEventLog", session->_pendingEventLog);
    readEvents("eventLog", session->_eventLog);
    session->_eventLogComplete = coder.decodeBool("eventLogComplete");
    if (const PropertyValue errors = coder.decode("errors");
        const PropertyValue::Array* items = errors.array())
        for (const PropertyValue& item : *items)
            if (TelemetryError* error = item.objectAs<TelemetryError>();
                error && session->_errors.size() < kMaxErrors)
                session->_errors.emplace_back(error);
    // Taken as stored, not from the list's size, because the total also includes errors that were
    // counted but not kept.
    session->_totalErrorCount = coder.decodeInt32("totalErrorCount");
    if (const PropertyValue items = coder.decode("purchaseItems");
        const PropertyValue::Array* list = items.array())
        session->_purchaseItems = *list;
    session->_latitude = coder.decodeDouble("latitude");
    session->_longitude = coder.decodeDouble("longitude");
    session->_accuracy = coder.decodeFloat("accuracy");
    session->_crashed = coder.decodeBool("crashed");
    session->_crashReportData = coder.decodeData("crashReportData");
    session->_apiKey = coder.decodeString("apiKey");
    session->_appVersion = coder.decodeString("appVersion");
    if (std::string userID = coder.decodeString("userID"); !userID.empty())
        session->_userID = std::move(userID);
    session->_pageViewCount = coder.decodeInt32("pageViewCount");
    session->_locale = coder.decodeString("locale");
    session->_timeZone = coder.decodeString("timeZone");
    session->_age = TelemetryUtil::decodeDate(coder, "age");
    session->_gender = coder.decodeInt32("gender");
    session->_sentAtPause = coder.decodeBool("sentAtPause");
    return session;
}
