#pragma once

#include "betatest/BKRemoteLog.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DispatchQueue;
}

// Every log line of the beta-testing component (and of a host, through bk_log_string) goes to up to three
// places: the current session's remote log files (see bk_remote_log), the system log at the notice level,
// and one line on standard error. All state is guarded by one lock, taken on the caller's thread, so that
// lines from any thread are recorded one at a time and in order; `log` waits for it, while `logAsync` (the
// manager's own failure reports, and `deleteLogFor`) hands the work to the manager's serial queue. Taking
// the lock in place keeps a line at a few microseconds instead of the two thread switches of a hop onto a
// queue and back.
//
// A session's log is uploaded as one raw 32 (the ".ulog" header, the ".zlog", the tail), copied and not
// decoded; `readLogValue` decodes one for the tools and tests.
class BKLogManager {
public:
    static constexpr std::uint64_t kMaxUploadBytes = 16u << 20;
    static constexpr const char* kTooLargeNotice = "BetaKit: Your log file was larger than 16MB. BetaKit "
                                                   "does not support sending log files of this size.";

    using Clock = std::function<double()>; // seconds since 1970

    // The component's manager, on its cache folder (bk_sdk_cache_folder).
    static BKLogManager& sharedManager();
    // A manager of its own on `cacheFolder` ("logs" goes inside), with the clock that stamps records.
    explicit BKLogManager(std::string cacheFolder, Clock clock = {});
    ~BKLogManager();
    BKLogManager(const BKLogManager&) = delete;
    BKLogManager& operator=(const BKLogManager&) = delete;

    // Messages logged from now until `setCurrentSessionID` go into that session's log.
    void prepareToStartSession();
    // Opens the session's log (closing the current one); the id already open changes nothing.
    void setCurrentSessionID(std::optional<std::string> sessionID);

    void log(std::string_view message);
    void logAsync(std::string message);

    void setLogToConsole(bool on);
    void setLogToSTDERR(bool on);
    bool logCheckpoints() const { return _logCheckpoints.load(); }
    void setLogCheckpoints(bool on) { _logCheckpoints.store(on); }

    // Writes the session's log value to `fd`, its files copied as they stand; false when none was written. A
    // log above 16 MiB is replaced by a log of the one notice record; in a hurry a log above 64 KiB is not
    // written. Only taking the log's snapshot holds the lock: the copy itself does not hold back lines.
    bool writeLogFor(const std::string& sessionID, int fd, bool inAHurry, std::uint64_t* bytesWritten);
    // Runs in `writeLogFor` between the snapshot and the copy (tests: what a line logged meanwhile meets).
    void _setTestWhileCopying(std::function<void()> block) { _testWhileCopying = std::move(block); }
    // Sessions with a log left by an earlier process (logs marked sent are deleted on the way).
    std::set<std::string> sessionIDsWithOldLogs();
    void deleteLogFor(const std::string& sessionID);
    std::string _pathForSessionID(const std::string& sessionID) const;

    // Runs everything queued so far (tests, tools, shutdown).
    void waitUntilIdle();
    // The same, then the queue's thread ends; the next line logged starts it again (BetaKit::stop).
    void stop();
    // No session's log open, nothing kept for one, every switch and failure report as at the start
    // (BetaKit::_testReset).
    void _testReset();

    struct Record {
        std::int64_t time = 0;
        std::string message;
    };
    // Decodes a log value as `writeLogFor` writes it (a raw 32 of the log, or an empty fixarray), or the
    // log itself (array 32 header, zlib streams, tail). Nullopt, with `error` filled, for anything damaged:
    // a stream that does not inflate to exactly 65,536 bytes, a cut record, a count that is not the records'.
    static std::optional<std::vector<Record>> readLogValue(std::span<const std::uint8_t> value,
                                                           std::string* error = nullptr);
    static std::optional<std::vector<Record>> readLog(std::span<const std::uint8_t> log,
                                                      std::string* error = nullptr);

private:
    void record(std::string_view message, double time, pid_t thread);
    void internalDeleteLogFor(const std::string& sessionID);

    const std::string _cacheFolder;
    const Clock _clock;
    std::shared_ptr<platform::DispatchQueue> _queue;
    std::function<void()> _testWhileCopying;

    // Guarded by _mutex.
    std::mutex _mutex;
    std::optional<std::string> _sessionID;
    std::set<std::string> _newSessionIDs;
    bool _logToConsole = true;
    bool _logToSTDERR = true;
    bk_remote_log _remote_log;
    std::optional<std::vector<std::string>> _logsRecordedPostPreparePreSetSessionID;
    bool _remoteFailureReported = false;
    bool _consoleFailureReported = false;
    bool _stderrFailureReported = false;

    std::atomic<bool> _logCheckpoints{true};
};
