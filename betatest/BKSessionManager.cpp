/*
 * Runs the life of an application session: starts or continues it, stamps and queues its events,
 * ends it, and closes sessions that an earlier process left on disk. setApplicationToken comes
 * first, because the handshake and the event queue need its address. startSession asks the service
 * for permissions, and recordEvent obeys those held at that moment, whether loaded from disk or
 * taken from a reply. The running state is saved in the session_info folder, from which
 * endOldSessions can rebuild a session_end event at a later start. Both ways of ending meet in
 * sendEndEvent.
 */
#include "betatest/BKSessionManager.h"

#include "betatest/BKAppUpdater.h"
#include "betatest/BKApplicationInformation.h"
#include "betatest/BKCrypto.h"
#include "betatest/BKDeviceInfo.h"
#include "betatest/BKFileDescriptorCodec.h"
#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BKURLConnectionOperation.h"
#include "betatest/BetaKitCrashWriter.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/ApplicationState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/core/Uuid.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

using platform::PropertyValue;
namespace fs = std::filesystem;

namespace {

double sessionSystemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Borrows the string's storage without copying, so the string must outlive the span and stay
// unmodified while it is used.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// False when the value cannot be packed or the file cannot be written. The callers here ignore the
// result, so a failed save does not interrupt the session.
bool packTo(const std::string& path, const PropertyValue& value) {
    const RefPtr<BKMessagePackData> packed = BKMessagePack::pack(value);
    return packed && platform::AtomicFile::write(path, packed->span());
}

// A boolean of the permissions file: a number; a key of another type makes the whole file unreadable, a
// missing one reads NO.
std::optional<bool> flag(const PropertyValue::Dictionary& map, const char* key, bool* wrongType) {
    const auto found = map.find(key);
    if (found == map.end())
        return false;
    if (!found->second.isNumber()) {
        *wrongType = true;
        return std::nullopt;
    }
    return found->second.toBool();
}

// The service's base: the "beta" endpoint, with the token's hash before the host of a remote one (a
// loopback stand-in keeps its own host).
std::optional<std::string> serviceURL(const std::string& token) {
    auto base = platform::ServiceEndpoints::url(platform::ServiceEndpoints::kBeta);
    if (!base)
        return std::nullopt;
    static constexpr std::string_view kSecure = "https://";
    // The insertion point is the length of the prefix, 8, so the hash and its dot land directly
    // before the host. A base with another scheme is returned unchanged.
    if (base->starts_with(kSecure))
        base->insert(kSecure.size(), BKCrypto::sha1(token) + ".");
    return base;
}

} // namespace

BKSessionManager& BKSessionManager::sharedSessionManager() {
    // Never destroyed: tasks it queued on the SDK queue may still run while the process exits.
    static BKSessionManager* const manager = std::make_unique<BKSessionManager>().release();
    return *manager;
}

// The permissions saved by the last handshake are loaded here, so they already apply to events
// recorded before the first reply of this process.
BKSessionManager::BKSessionManager()
    : _eventManager(BKEventManager::eventManagerWithQueueKey("events", std::nullopt)) {
    _loadPermissions();
}

// Puts the members back to their starting values and reads the permissions again. Files on disk
// are left alone, so a saved permissions file still decides what is allowed afterwards.
void BKSessionManager::_testReset() {
    if (_persistSessionTimer)
        _persistSessionTimer->invalidate();
    _persistSessionTimer = nullptr;
    _appToken.reset();
    _url.reset();
    _bkSessionKeepAliveTimeout = 30.0;
    _startTime = 0;
    _fragmentStartTime = 0;
    _lastSessionEndTime = 0;
    _eventsRecordedOutOfSession.clear();
    _sendLogOnlyOnCrash = false;
    _inSession = false;
    _sessionID.reset();
    _nextSeqNumber = 0;
    _sessionKeepAliveTimeout = -1.0;
    _clock = nullptr;
    _eventManager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
    _loadPermissions();
}

double BKSessionManager::unixTime() const {
    return _clock ? _clock() : sessionSystemNow();
}

// The value -1.0 marks that no timeout was set locally. Any other value takes precedence over the
// service's, which _testReset puts at 30 seconds.
double BKSessionManager::sessionKeepAliveTimeout() const {
    return _sessionKeepAliveTimeout != -1.0 ? _sessionKeepAliveTimeout : _bkSessionKeepAliveTimeout;
}

bool BKSessionManager::shouldSendLogs() const {
    return !sendLogOnlyOnCrash() && _serverPermissions.sendsLogs;
}

// The hash in the address depends on the token, so the address is rebuilt with it. Without an
// address the event queue gets none either, and doApiHandshake returns at once.
void BKSessionManager::setApplicationToken(std::string token) {
    _appToken = std::move(token);
    _url = serviceURL(*_appToken);
    if (!_url)
        bk_log_string("BetaKit: No address for the beta service is set; events stay queued on disk");
    _eventManager->setUrl(_url ? std::optional<std::string>(*_url + kSessionsPath) : std::nullopt);
}

// -- files
// ---------------------------------------------------------------------------------------------------

std::string BKSessionManager::sessionFilePathForFileName(const std::string& name,
                                                         const std::string& extension) const {
    // The folder is created on each call, so callers can write straight away. A failure to create
    // it is not reported here and shows up when the file is opened. The extension is given without
    // its leading dot and may hold dots itself: "A1" with "session.mpack" gives
    // "A1.session.mpack".
    const std::string folder = bk_sdk_cache_folder() + "/session_info";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder + "/" + name + "." + extension;
}

std::string BKSessionManager::sequenceNumberPathForSessionID(const std::string& id) const {
    return sessionFilePathForFileName(id, "seq.mpack");
}

// Returns nothing when the bytes are not a map or one of the four keys has the wrong type. The
// type flag is shared by the four reads and checked once after them, so a single bad key rejects
// the whole set.
std::optional<BKSessionManager::Permissions>
BKSessionManager::readPermissions(std::span<const std::uint8_t> bytes) {
    const auto map = BKMessagePack::unpackDictionary(bytes);
    if (!map)
        return std::nullopt;
    bool wrongType = false;
    Permissions permissions;
    permissions.applicationTokenValid = flag(*map, "valid", &wrongType).value_or(false);
    permissions.sendsCheckpoints = flag(*map, "send_checkpoints", &wrongType).value_or(false);
    permissions.sendsCrashes = flag(*map, "send_crashes", &wrongType).value_or(false);
    permissions.sendsLogs = flag(*map, "send_logs", &wrongType).value_or(false);
    if (wrongType)
        return std::nullopt;
    return permissions;
}

void BKSessionManager::_loadPermissions() {
    std::string bytes;
    std::optional<Permissions> stored;
    if (bk_read_file(bk_sdk_cache_folder() + "/permissions.mpack", bytes, kBKMaxRecordFileBytes))
        stored = readPermissions(bytesOf(bytes));
    // Without a readable file everything is allowed, until the service says otherwise.
    _serverPermissions = stored.value_or(Permissions{});
}

// The keys must match those readPermissions looks up: one renamed here alone would read back as NO
// at the next start.
void BKSessionManager::_savePermissions() {
    const Permissions& p = _serverPermissions;
    packTo(bk_sdk_cache_folder() + "/permissions.mpack",
           PropertyValue::Dictionary{{"valid", p.applicationTokenValid},
                                     {"send_checkpoints", p.sendsCheckpoints},
                                     {"send_crashes", p.sendsCrashes},
                                     {"send_logs", p.sendsLogs}});
}

// A map without a string "session_id" counts as no saved session at all, and endOldSessions then
// falls back to its own values.
std::optional<PropertyValue::Dictionary>
BKSessionManager::readSessionFile(std::span<const std::uint8_t> bytes) {
    auto map = BKMessagePack::unpackDictionary(bytes);
    if (!map)
        return std::nullopt;
    const auto id = map->find("session_id");
    if (id == map->end() || !id->second.string())
        return std::nullopt;
    return map;
}

PropertyValue::Dictionary BKSessionManager::currentSessionInformation() const {
    // The clock is read once, so the timestamp and both durations agree with each other.
    const double now = unixTime();
    PropertyValue::Dictionary info;
    if (_sessionID)
        info["session_id"] = *_sessionID;
    info["start_time"] = _startTime;
    info["timestamp"] = now;
    info["duration"] = now - _startTime;
    // The fragment keys appear once a continuation has moved the fragment's start away from the
    // session's. A session started at 100, continued at 160 and saved at 200 has duration 100 and
    // fragment_duration 40.
    if (_fragmentStartTime != _startTime) {
        info["fragment_start_time"] = _fragmentStartTime;
        info["fragment_duration"] = now - _fragmentStartTime;
    }
    return info;
}

// Writes three files of one bare value each, under fixed names, so a new session overwrites the
// previous one's.
void BKSessionManager::saveLastSessionInformation() {
    if (!_sessionID)
        return;
    packTo(sessionFilePathForFileName("last_session_id", "mpack"), *_sessionID);
    packTo(sessionFilePathForFileName("last_session_start_time", "mpack"), _startTime);
    packTo(sessionFilePathForFileName("last_session_fragment_start_time", "mpack"), _fragmentStartTime);
}

// Saves what endOldSessions needs if the process dies before endSession: the session's information
// and, in a separate file, the next sequence number. It runs on the timer, with each recorded
// event, on a continuation and at the end, so the saved duration lags behind by the time since the
// latest of these.
void BKSessionManager::saveEndSessionInformation() {
    if (!_sessionID)
        return;
    packTo(sessionFilePathForFileName(*_sessionID, "session.mpack"), currentSessionInformation());
    const std::string sequence = sequenceNumberPathForSessionID(*_sessionID);
    const int fd = ::open(sequence.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        bk_fd_write_int32(fd, _nextSeqNumber);
        ::close(fd);
    }
    if (_persistSessionTimer)
        _persistSessionTimer->restart();
}

std::optional<PropertyValue::Dictionary>
BKSessionManager::savedEndSessionInformationForSessionID(const std::string& id) {
    std::string bytes;
    if (!bk_read_file(sessionFilePathForFileName(id, "session.mpack"), bytes, kBKMaxRecordFileBytes))
        return std::nullopt;
    return readSessionFile(bytesOf(bytes));
}

// Removes both files of the session. The ".session.mpack" one is what the scan for old sessions
// finds, so deleting it keeps an already ended session from being ended again at the next start.
void BKSessionManager::deleteSavedEndSessionInformationForSessionID(const std::string& id) {
    ::unlink(sessionFilePathForFileName(id, "session.mpack").c_str());
    ::unlink(sequenceNumberPathForSessionID(id).c_str());
}

std::set<std::string> BKSessionManager::sessionIDsWithOldSavedSessionInformation() {
    std::set<std::string> ids;
    // The current session read and the folder listed in one task of the SDK queue: a session starting
    // between the two (the application coming to the front during the take-off) would be listed as one left
    // over, and closed, its files and log deleted, while it runs. The folder holds a few small files.
    bk_sync([&] {
        const std::optional<std::string> current = _sessionID;
        if (_testAfterCurrentSessionRead)
            _testAfterCurrentSessionRead();
        static constexpr std::string_view kSuffix = ".session.mpack";
        std::error_code ec;
        // A folder that cannot be opened gives an empty iteration, hence an empty set, rather than
        // an exception.
        for (const auto& entry : fs::directory_iterator(bk_sdk_cache_folder() + "/session_info", ec)) {
            const std::string name = entry.path().filename().string();
            // "A1.session.mpack" yields the id "A1", while "A1.seq.mpack" is passed over. A name
            // that is nothing but the suffix would yield an empty id, so it is skipped too.
            if (!name.ends_with(kSuffix) || name.size() == kSuffix.size())
                continue;
            const std::string id = name.substr(0, name.size() - kSuffix.size());
            // With no current session the optional is empty and equals no id, so each session file
            // found counts as left over.
            if (id == current)
                continue;
            // Files that are no longer unsent are deleted here instead of being returned, so their
            // session gets no second end event.
            if (!bk_is_unsent(entry.path().c_str())) {
                deleteSavedEndSessionInformationForSessionID(id);
                continue;
            }
            ids.insert(id);
        }
    });
    return ids;
}

// -- handshake
// -----------------------------------------------------------------------------------------------

void BKSessionManager::doApiHandshake() {
    // Needs both the address and the token, so before setApplicationToken has succeeded a session
    // starts without a handshake and keeps the permissions it has.
    if (!_url || !_appToken)
        return;
    const RefPtr<BKMessagePackData> body = BKMessagePack::pack(
        PropertyValue::Dictionary{{"device_info", BKDeviceInfo::deviceInformation()},
                                  {"bundle_info", BKApplicationInformation::bundleInformation()},
                                  {"application_token", *_appToken}});
    if (!body)
        return;
    platform::HttpClient::Request request;
    request.method = "POST";
    request.url = *_url + kTokensPath;
    request.body = body->bytes();
    request.timeout = BKURLConnectionOperation::kTimeoutSeconds;
    request.headers = {{"Content-Type", "application/x-msgpack"}};
    // The callback holds a plain pointer to this manager, which therefore has to outlive the
    // request; the shared one is never destroyed.
    BKNetworkManager::sharedManager().addNetworkOperation(
        BKURLConnectionOperation::initWithRequest(
            std::move(request), std::nullopt,
            [this](BKURLConnectionOperation*, const platform::HttpClient::Bytes& data,
                   const platform::HttpClient::Response&,
                   int error) { finishedHandshakeWithData(data, error); }),
        platform::OperationQueue::VeryHigh);
}

// Returns nothing when the reply is not a map, and then sets why, if given, to "(null)" for bytes
// that do not unpack or to the name of the type found. A map always gives a reply, even one that
// refuses the token.
std::optional<BKSessionManager::HandshakeReply>
BKSessionManager::readHandshakeReply(std::span<const std::uint8_t> bytes, std::string* why) {
    const auto value = BKMessagePack::unpack(bytes);
    if (!value || !value->dictionary()) {
        if (why)
            *why = value ? "a " + std::string(PropertyValue::typeName(value->type())) : "(null)";
        return std::nullopt;
    }
    HandshakeReply reply;
    reply.dictionary = *value->dictionary();
    const PropertyValue::Dictionary& map = reply.dictionary;
    // Only a "valid" that is a true number recognises the token: one missing or of another type refuses it.
    // A permission that is not a number is not granted, and a keep-alive that is not one is not taken.
    const auto granted = [&map](const char* key) {
        const auto found = map.find(key);
        return found != map.end() && found->second.isNumber() && found->second.toBool();
    };
    const bool valid = granted("valid");
    reply.permissions.applicationTokenValid = valid;
    // Each permission also requires a valid token: a reply with "valid" 0 and "send_logs" 1 grants
    // nothing, and its keep-alive is ignored as well.
    reply.permissions.sendsLogs = valid && granted("send_logs");
    reply.permissions.sendsCrashes = valid && granted("send_crashes");
    reply.permissions.sendsCheckpoints = valid && granted("send_checkpoints");
    if (const auto keepAlive = map.find("session_keep_alive_timeout");
        valid && keepAlive != map.end() && keepAlive->second.isNumber())
        reply.keepAlive = keepAlive->second.toDouble();
    return reply;
}

// Applies the reply to the running session. The three early returns leave the permissions in
// memory and on disk as they were, so a network failure does not revoke anything.
void BKSessionManager::finishedHandshakeWithData(const platform::HttpClient::Bytes& data, int error) {
    if (error != BKURLConnectionOperation::None)
        return;
    if (data.empty()) {
        bk_log_string("BetaKit: Communication error has occurred");
        return;
    }
    std::string why;
    const auto reply = readHandshakeReply(data, &why);
    if (!reply) {
        // The permissions stay as they were.
        bk_log_string("BetaKit: Bad data received from Handshake: " + why);
        return;
    }
    _serverPermissions = reply->permissions;
    if (reply->permissions.applicationTokenValid) {
        bk_log_string("BetaKit: App Token is recognized");
        if (reply->keepAlive)
            _bkSessionKeepAliveTimeout = *reply->keepAlive;
    } else {
        bk_log_string(
            "BetaKit: App Token Error - Your App Token is not recognized https://beta.wakeloop.net/tokens");
    }
    // Saved for a refused token too, so the next process starts out refused until a handshake says
    // otherwise.
    _savePermissions();
    BKAppUpdater::promptIfUpdateExists(reply->dictionary);
}

// -- sessions
// ------------------------------------------------------------------------------------------------

void BKSessionManager::startSession(bool manual) {
    // Set before any event is recorded, because recordEvent would otherwise put session_start on
    // the out-of-session list, which is cleared below.
    _inSession = true;
    const double now = unixTime();
    bool continues = false;
    if (_sessionID) {
        _fragmentStartTime = now;
        // The limit is inclusive. With an end at 1000 and a timeout of 30, a start at 1030
        // continues the session and one at 1031 begins a new one.
        continues = now <= _lastSessionEndTime + sessionKeepAliveTimeout();
    }
    if (continues) {
        saveEndSessionInformation();
        // Sent once: the list is emptied, or every later continuation would send these events again.
        for (const PropertyValue::Dictionary& event : _eventsRecordedOutOfSession)
            _eventManager->enqueueObject(event);
        _eventsRecordedOutOfSession.clear();
    } else {
        // The times, the id and the sequence number must be in place before session_start is
        // recorded, since recordEvent stamps the event with them.
        _startTime = now;
        _fragmentStartTime = now;
        _sessionID = platform::Uuid::generate();
        _nextSeqNumber = 0;
        PropertyValue::Dictionary start;
        if (manual)
            start["manual"] = 1;
        auto& defaults = platform::Defaults::standard();
        if (!defaults.boolForKey(kFirstSessionKey)) {
            start["first_session"] = 1;
            // High priority lets the very first start through recordEvent's token check, so it is
            // queued even when the token is not recognised. Later starts are subject to that
            // check.
            recordEvent("session_start", start, true);
            defaults.set(kFirstSessionKey, true);
            defaults.synchronize();
        } else {
            recordEvent("session_start", start, false);
        }
        // Events recorded since the last session ended are sent when that session continues; when
        // a new one begins they are dropped.
        _eventsRecordedOutOfSession.clear();
    }
    // Needed on a continuation as well, because the fragment's start time has changed.
    saveLastSessionInformation();
    // Comes after session_start is recorded, so that event is judged by the earlier permissions
    // and not by this reply.
    doApiHandshake();
    _persistSessionTimer =
        BKTimer::initWithInterval(kPersistSeconds, bk_sdk_queue(), [this] { saveEndSessionInformation(); });
}

// Builds the event from the session's information, the type, a sequence number and the caller's
// dictionary, then queues it. Without a recognised token it is dropped before a number is drawn,
// unless it has high priority.
void BKSessionManager::recordEvent(const std::string& type, const PropertyValue::Dictionary& dictionary,
                                   bool highPriority) {
    if (!_serverPermissions.applicationTokenValid && !highPriority)
        return;
    PropertyValue::Dictionary event = currentSessionInformation();
    event["type"] = type;
    event["sequence_number"] = useSeqNumber();
    // Copied last, so a key given by the caller replaces the stamped one of the same name.
    for (const auto& [key, value] : dictionary)
        event[key] = value;
    saveEndSessionInformation();
    // Outside a session the event waits in memory for startSession to send or drop it, and is lost
    // if the process exits first.
    if (_inSession)
        _eventManager->enqueueObject(event, highPriority);
    else
        _eventsRecordedOutOfSession.push_back(std::move(event));
}

// Needs the checkpoint permission here and a recognised token in recordEvent. A missing name and
// an empty one are both refused, with different messages.
void BKSessionManager::checkpointHit(const std::optional<std::string>& name,
                                     const std::optional<PropertyValue::Dictionary>& parameters) {
    if (!_serverPermissions.sendsCheckpoints) {
        bk_log_string("BetaKit: checkpoint permission denied");
        return;
    }
    if (!name) {
        bk_log_string("BetaKit: checkpoint is nil unable to send to BetaKit");
        return;
    }
    if (name->empty()) {
        bk_log_string("BetaKit: checkpoint is empty unable to send to BetaKit");
        return;
    }
    PropertyValue::Dictionary event{{"checkpoint_id", *name}};
    if (parameters)
        event["parameters"] = *parameters;
    recordEvent("checkpoint", event);
}

// The feedback type becomes the event's "type" as it stands.
void BKSessionManager::respondTofeedback(const std::string& text, const std::string& feedbackType) {
    recordEvent(feedbackType, {{"feedback_text", text}});
}

// A missing text is refused, but an empty one is passed on as feedback.
void BKSessionManager::respondToFeedbackCustom(const std::optional<std::string>& text) {
    if (!text) {
        bk_log_string("BetaKit: Custom Feedback was nil");
        return;
    }
    bk_log_string("BetaKit: Submitting custom feedback: " + *text);
    respondTofeedback(*text, "feedback_custom");
}

// Queues a session_end event and then deletes the session's saved files. It first tries to queue
// the event with the log written through the descriptor; if logs may not be sent or that attempt
// fails, it queues the event with an empty "log" array, so the end is still reported. With an
// unrecognised token nothing is queued, yet the files are deleted all the same.
void BKSessionManager::sendEndEvent(PropertyValue::Dictionary event, const std::string& sessionID,
                                    bool inAHurry, bool sendLogs, bool valid) {
    bool sent = false;
    if (sendLogs && valid)
        sent = _eventManager->enqueueDictionary(event, "log", [sessionID, inAHurry](int fd) {
            std::uint64_t written = 0;
            return BKLogManager::sharedManager().writeLogFor(sessionID, fd, inAHurry, &written);
        });
    if (!sent && valid) {
        event["log"] = PropertyValue::Array{};
        _eventManager->enqueueObject(event);
    }
    deleteSavedEndSessionInformationForSessionID(sessionID);
}

void BKSessionManager::endSession(bool manual) {
    if (_persistSessionTimer)
        _persistSessionTimer->invalidate();
    // Cleared before the save below, which would otherwise restart the timer.
    _persistSessionTimer = nullptr;
    saveEndSessionInformation();
    // startSession measures the keep-alive time from here.
    _lastSessionEndTime = unixTime();
    // What the session may send is what it was granted at its end: a handshake reply or a switch that comes
    // before the sending step runs is for the sessions after it.
    const bool sendLogs = shouldSendLogs();
    const bool valid = _serverPermissions.applicationTokenValid;
    // A Linux process is never suspended, so it may always run on to send (no "UIApplicationExitsOnSuspend").
    const bool mayRunOn = platform::ApplicationState::isMultitaskingSupported();
    PropertyValue::Dictionary event = currentSessionInformation();
    event["type"] = "session_end";
    event["sequence_number"] = _nextSeqNumber;
    if (manual)
        event["manual"] = 1;
    // The session's id stays set, which is what lets a start within the keep-alive time continue
    // this session.
    _inSession = false;
    if (!_sessionID)
        return;
    // Copied, because a new session may have replaced the member by the time the queued step runs.
    const std::string id = *_sessionID;
    if (!mayRunOn) {
        sendEndEvent(std::move(event), id, true, sendLogs, valid);
        return;
    }
    auto& application = platform::ApplicationState::shared();
    // Begun before the step is queued and ended after the sending, so the background task also
    // covers the wait in the queue.
    const auto task = application.beginBackgroundTask({});
    bk_async([this, event = std::move(event), id, task, sendLogs, valid]() mutable {
        sendEndEvent(std::move(event), id, false, sendLogs, valid);
        platform::ApplicationState::shared().endBackgroundTask(task);
    });
}

// Crash reports go to the same address as events. Without one, nothing is sent and this method
// leaves the file where it is.
void BKSessionManager::sendOldCrashReport(const std::string& path) {
    if (const auto& url = _eventManager->url())
        BKNetworkManager::sharedManager().sendFile(path, *url);
}

// Ends the sessions an earlier process left behind. Both lists are gathered before the work is
// queued, so the queued step deals with a fixed set of ids.
void BKSessionManager::endOldSessions() {
    const std::set<std::string> old = sessionIDsWithOldSavedSessionInformation();
    const std::set<std::string> withLogs = BKLogManager::sharedManager().sessionIDsWithOldLogs();
    const bool limited = old.size() > static_cast<std::size_t>(kMaxOldSessionsPerStart);
    // The set is sorted by id, so a limited run takes the lowest ids, not the oldest sessions. The
    // others keep their files and are found again at a later start.
    std::vector<std::string> closing(old.begin(), old.end());
    if (limited)
        closing.resize(kMaxOldSessionsPerStart);
    bk_async([this, closing, withLogs, limited] {
        for (const std::string& id : closing) {
            PropertyValue::Dictionary event{{"type", "session_end"}, {"session_id", id}};
            if (const auto saved = savedEndSessionInformationForSessionID(id)) {
                for (const auto& [key, value] : *saved)
                    event[key] = value;
                event["sesinfo source"] = "disk";
            } else {
                // Nothing usable was saved, so the end is dated now with no length; "sesinfo
                // source" tells the service which case applies.
                event["timestamp"] = unixTime();
                event["duration"] = 0;
                event["sesinfo source"] = "none";
            }
            std::int32_t sequence = -1;
            const int fd = ::open(sequenceNumberPathForSessionID(id).c_str(), O_RDONLY | O_CLOEXEC);
            // Reset to -1, the value for an unknown number, in case a failed read has left
            // something else in the variable.
            if (fd < 0 || !bk_fd_read_int32(fd, &sequence))
                sequence = -1;
            if (fd >= 0)
                ::close(fd);
            // Set again because the saved map was copied over the event and may hold its own
            // values; the id from the file's name wins.
            event["type"] = "session_end";
            event["session_id"] = id;
            event["sequence_number"] = sequence;
            // The permissions are read as the step runs, so a handshake reply that arrives in
            // between counts here, unlike in endSession.
            sendEndEvent(std::move(event), id, false, shouldSendLogs(),
                         _serverPermissions.applicationTokenValid);
            // Must follow sendEndEvent, which copies the log into the queued event.
            BKLogManager::sharedManager().deleteLogFor(id);
        }
        // Removes old logs, including those whose session left no saved information. A limited run
        // skips this, because the list may include logs of sessions still waiting to be closed.
        if (!limited)
            for (const std::string& id : withLogs)
                BKLogManager::sharedManager().deleteLogFor(id);
    });
}
