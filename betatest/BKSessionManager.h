#pragma once

#include "betatest/BKEventManager.h"
#include "betatest/BKTimer.h"
#include "platform/core/HttpClient.h"
#include "platform/core/PropertyValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// The beta-testing session: the handshake that tells what the component may send, sessions numbered and
// stamped event by event, their facts kept on disk (so that a session cut short by a crash or a kill is
// closed at the next start), continuation of the last session within its keep-alive time, and the finished
// events handed to the event queue. Everything runs on the SDK queue.
//
// Files, in "session_info" of the SDK folder: "last_session_id.mpack" (raw), "last_session_start_time.mpack"
// and "last_session_fragment_start_time.mpack" (doubles), "<id>.session.mpack" (the session's map) and
// "<id>.seq.mpack" (int 32, the next sequence number); and "permissions.mpack" in the SDK folder.
class BKSessionManager {
public:
    static constexpr const char* kTokensPath = "/flightdeck/1.0/tokens.mpack";
    static constexpr const char* kSessionsPath = "/flightdeck/1.0/sessions.mpack";
    static constexpr const char* kFirstSessionKey = "net.wakeloop.betakit.firstSession";
    static constexpr int kMaxOldSessionsPerStart = 5;
    static constexpr double kPersistSeconds = 30;

    struct Permissions {
        bool applicationTokenValid = true;
        bool sendsCheckpoints = true;
        bool sendsLogs = true;
        bool sendsCrashes = true;
        friend bool operator==(const Permissions&, const Permissions&) = default;
    };

    static BKSessionManager& sharedSessionManager();
    BKSessionManager();
    BKSessionManager(const BKSessionManager&) = delete;
    BKSessionManager& operator=(const BKSessionManager&) = delete;

    void setApplicationToken(std::string token);
    const std::optional<std::string>& url() const { return _url; }
    double sessionKeepAliveTimeout() const;
    void setSessionKeepAliveTimeout(double seconds) { _sessionKeepAliveTimeout = seconds; }
    bool sendLogOnlyOnCrash() const { return _sendLogOnlyOnCrash.load(); }
    void setSendLogOnlyOnCrash(bool on) { _sendLogOnlyOnCrash.store(on); }
    bool allowedToSendCrashes() const { return _serverPermissions.sendsCrashes; }
    bool shouldSendLogs() const;
    const Permissions& permissions() const { return _serverPermissions; }
    bool inSession() const { return _inSession; }
    const std::optional<std::string>& sessionID() const { return _sessionID; }
    std::int32_t nextSeqNumber() const { return _nextSeqNumber; }
    BKEventManager& eventManager() { return *_eventManager; }
    std::size_t eventsRecordedOutOfSession() const { return _eventsRecordedOutOfSession.size(); }

    void startSession(bool manual);
    void endSession(bool manual);
    // Closes sessions an earlier process left open, at most five a start.
    void endOldSessions();
    // Posts a crash file of an earlier process to the service, which removes it once accepted; nothing
    // without the service's address.
    void sendOldCrashReport(const std::string& path);

    void checkpointHit(const std::optional<std::string>& name,
                       const std::optional<platform::PropertyValue::Dictionary>& parameters = std::nullopt);
    void respondTofeedback(const std::string& text, const std::string& feedbackType);
    void respondToFeedbackCustom(const std::optional<std::string>& text);
    void recordEvent(const std::string& type, const platform::PropertyValue::Dictionary& dictionary = {},
                     bool highPriority = false);
    platform::PropertyValue::Dictionary currentSessionInformation() const;

    void doApiHandshake();
    void finishedHandshakeWithData(const platform::HttpClient::Bytes& data, int error);

    // The readers of the service's reply and of the files, for the fuzzers: nullopt for anything that is not
    // what they hold.
    struct HandshakeReply {
        Permissions permissions;
        std::optional<double> keepAlive;
        platform::PropertyValue::Dictionary dictionary;
    };
    static std::optional<HandshakeReply> readHandshakeReply(std::span<const std::uint8_t> bytes,
                                                            std::string* why);
    static std::optional<Permissions> readPermissions(std::span<const std::uint8_t> bytes);
    static std::optional<platform::PropertyValue::Dictionary>
    readSessionFile(std::span<const std::uint8_t> bytes);

    std::string sessionFilePathForFileName(const std::string& name, const std::string& extension) const;
    std::string sequenceNumberPathForSessionID(const std::string& id) const;
    void saveLastSessionInformation();
    void saveEndSessionInformation();
    std::optional<platform::PropertyValue::Dictionary>
    savedEndSessionInformationForSessionID(const std::string& id);
    void deleteSavedEndSessionInformationForSessionID(const std::string& id);
    std::set<std::string> sessionIDsWithOldSavedSessionInformation();
    // Runs in `sessionIDsWithOldSavedSessionInformation` once the current session is read (tests: what a
    // session start queued meanwhile meets).
    void _setTestAfterCurrentSessionRead(std::function<void()> block) {
        _testAfterCurrentSessionRead = std::move(block);
    }

    // Every member back to its first value, the timer ended, a new event queue and the permissions read
    // again from the folder (BetaKit::_testReset, on the SDK queue).
    void _testReset();

    // Seconds since 1970; tests set their own clock.
    double unixTime() const;
    void setClock(std::function<double()> clock) { _clock = std::move(clock); }
    std::int32_t useSeqNumber() { return _nextSeqNumber++; }

private:
    void _savePermissions();
    void _loadPermissions();
    void sendEndEvent(platform::PropertyValue::Dictionary event, const std::string& sessionID, bool inAHurry,
                      bool sendLogs, bool valid);

    std::optional<std::string> _appToken;
    std::optional<std::string> _url;
    double _bkSessionKeepAliveTimeout = 30.0;
    double _startTime = 0;
    double _fragmentStartTime = 0;
    double _lastSessionEndTime = 0;
    Permissions _serverPermissions;
    RefPtr<BKTimer> _persistSessionTimer;
    RefPtr<BKEventManager> _eventManager;
    std::vector<platform::PropertyValue::Dictionary> _eventsRecordedOutOfSession;
    std::atomic<bool> _sendLogOnlyOnCrash{false};
    bool _inSession = false;
    std::optional<std::string> _sessionID;
    std::int32_t _nextSeqNumber = 0;
    double _sessionKeepAliveTimeout = -1.0;
    std::function<double()> _clock;
    std::function<void()> _testAfterCurrentSessionRead;
};
