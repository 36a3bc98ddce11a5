/*
 * Sends each log line to the session's log on disk, the console and standard error, and reads
 * stored logs back into records. Lines arrive directly or through a serial queue and meet in one
 * recording step under a mutex, which also guards the open log and the session state. Lines logged
 * between preparing a session and naming it are held in memory, then written to the new log. For
 * upload, a snapshot is taken under the mutex and copied outside it. The reading side is static
 * and works on bytes alone: it inflates the compressed chunks, joins the tail and parses the
 * records.
 */
#include "betatest/BKLogManager.h"

#include "betatest/BKMessagePackReader.h"
#include "betatest/BetaKitCrashWriter.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/DispatchQueue.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// The kernel's number of the calling thread, asked once per thread.
pid_t threadNumber() {
    thread_local const pid_t number = ::gettid();
    return number;
}

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A missing file counts as 0, so the two files of a log can be summed even when one does not
// exist.
std::uint64_t sizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The log's zlib streams in turn, each handed to `chunk` once it inflated to exactly one chunk. Returns
// where the tail starts, or nullopt for a damaged stream.
template <class Chunk>
std::optional<std::size_t> inflateStreams(std::span<const std::uint8_t> bytes, std::size_t position,
                                          std::string* error, Chunk chunk) {
    // The spare byte exposes a stream that is too long: it produces more than one chunk and fails
    // the size check below.
    std::vector<std::uint8_t> out(kRemoteLogChunkBytes + 1);
    // A zlib stream begins with 0x78 (deflate, 32 KiB window); a record begins with a fixmap (0x82).
    while (position < bytes.size() && bytes[position] == 0x78) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            if (error)
                *error = "zlib cannot start";
            return std::nullopt;
        }
        stream.next_in = const_cast<Bytef*>(bytes.data() + position);
        // zlib counts its input in 32 bits, so a longer rest is capped rather than truncated by
        // the cast.
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size() - position, UINT32_MAX));
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // Z_FINISH asks for the whole stream in one call; a stream that is cut short or does not
        // fit the buffer does not return Z_STREAM_END.
        const int result = inflate(&stream, Z_FINISH);
        const std::size_t produced = out.size() - stream.avail_out;
        const std::size_t consumed = stream.total_in;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != kRemoteLogChunkBytes) {
            if (error)
                *error = "the compressed chunk at byte " + std::to_string(position) + " is damaged";
            return std::nullopt;
        }
        // The span points into the buffer that the next stream reuses, so the callback must copy
        // what it wants to keep.
        chunk(std::span<const std::uint8_t>(out.data(), produced));
        // total_in covers just this stream, so the position lands on the first byte after it:
        // another stream or the tail.
        position += consumed;
    }
    return position;
}

bool rawIs(const bk_mp_reader& reader, std::string_view text) {
    return reader.kind == bk_mp_kind::raw && reader.length == text.size() &&
           std::memcmp(bk_mp_raw_bytes(&reader), text.data(), text.size()) == 0;
}

} // namespace

BKLogManager& BKLogManager::sharedManager() {
    static BKLogManager manager(bk_sdk_cache_folder());
    return manager;
}

BKLogManager::BKLogManager(std::string cacheFolder, Clock clock)
    : _cacheFolder(std::move(cacheFolder)), _clock(clock ? std::move(clock) : Clock(&systemNow)),
      _queue(platform::DispatchQueue::serial("net.wakeloop.betakit.log")) {}

BKLogManager::~BKLogManager() {
    // The queue runs what is queued as it goes; no sync here, since the shared manager ends at exit, when
    // the main queue that a sync from the main thread would serve may be gone already.
    _queue.reset();
    bk_remote_log_close(&_remote_log);
}

// The queue is serial, so an empty block run with sync returns once everything queued earlier is
// done. The caller must not hold the mutex, which the queued blocks need to finish.
void BKLogManager::waitUntilIdle() {
    _queue->sync([] {});
}

void BKLogManager::stop() {
    _queue->stop();
}

void BKLogManager::_testReset() {
    // Comes before the lock, as the waiting lines take the mutex themselves.
    waitUntilIdle();
    std::lock_guard lock(_mutex);
    bk_remote_log_close(&_remote_log);
    _sessionID.reset();
    _newSessionIDs.clear();
    _logToConsole = true;
    _logToSTDERR = true;
    _logsRecordedPostPreparePreSetSessionID.reset();
    _remoteFailureReported = false;
    _consoleFailureReported = false;
    _stderrFailureReported = false;
    _logCheckpoints = true;
}

// Starts an empty buffer, dropping what an earlier call had gathered. Lines go into it only while
// no session is set; with one set they still go to that session's log.
void BKLogManager::prepareToStartSession() {
    std::lock_guard lock(_mutex);
    _logsRecordedPostPreparePreSetSessionID.emplace();
}

void BKLogManager::setCurrentSessionID(std::optional<std::string> sessionID) {
    {
        std::lock_guard lock(_mutex);
        // Setting the same session again must not close and reopen its log.
        if (sessionID == _sessionID)
            return;
        bk_remote_log_close(&_remote_log);
        _sessionID = sessionID;
        if (!sessionID)
            return;
        // Remembered so that sessionIDsWithOldLogs does not report a session of this process as an
        // old one.
        _newSessionIDs.insert(*sessionID);
        if (bk_remote_log_init(&_remote_log, _cacheFolder.c_str(), sessionID->c_str()))
            bk_remote_log_open(&_remote_log);
        if (_logsRecordedPostPreparePreSetSessionID) {
            // The buffer holds text without times, so all the held lines get the time at which the
            // session was set.
            const auto now = static_cast<std::time_t>(_clock());
            for (const std::string& message : *_logsRecordedPostPreparePreSetSessionID)
                bk_remote_log_write_record(&_remote_log, message.data(), message.size(), now);
            _logsRecordedPostPreparePreSetSessionID.reset();
        }
    }
}

void BKLogManager::log(std::string_view message) {
    // Time and thread are taken before the lock, so waiting for it does not shift the line's time.
    const double time = _clock();
    const pid_t thread = threadNumber();
    std::lock_guard lock(_mutex);
    record(message, time, thread);
}

void BKLogManager::logAsync(std::string message) {
    // Read on the calling thread; inside the block they would be the queue's thread and the time
    // the block ran. The message is owned by the block because the caller may be gone by then.
    const double time = _clock();
    const pid_t thread = threadNumber();
    _queue->async([this, message = std::move(message), time, thread] {
        std::lock_guard lock(_mutex);
        record(message, time, thread);
    });
}

// The caller holds the mutex. Each destination is tried whether or not the others failed. With
// neither a session nor a buffer, the line reaches only the console and standard error.
void BKLogManager::record(std::string_view message, double time, pid_t thread) {
    if (_sessionID) {
        // The log on disk keeps whole seconds, so 1700000000.75 is stored as 1700000000; standard
        // error below gets the full value.
        if (!bk_remote_log_write_record(&_remote_log, message.data(), message.size(),
                                        static_cast<std::time_t>(time)) &&
            !_remoteFailureReported) {
            // Set before the notice is queued: the notice passes through this method too, and if
            // it fails as well it must not raise another. Each destination has its own flag, so
            // each reports once until a test reset.
            _remoteFailureReported = true;
            logAsync("**** BetaKit: Remote Logging Failed with errno " + std::to_string(errno));
        }
    } else if (_logsRecordedPostPreparePreSetSessionID) {
        _logsRecordedPostPreparePreSetSessionID->emplace_back(message);
    }
    if (_logToConsole) {
        // A string_view need not end in a zero, which the console call's C string requires.
        const std::string line(message);
        if (!bk_console_log(line.c_str()) && !_consoleFailureReported) {
            _consoleFailureReported = true;
            logAsync("**** BetaKit: Console Logging Failed with errno " + std::to_string(errno));
        }
    }
    if (_logToSTDERR && !bk_stderr_log(message.data(), message.size(), time, thread) &&
        !_stderrFailureReported) {
        _stderrFailureReported = true;
        logAsync("**** BetaKit: STDERR Logging Failed with errno " + std::to_string(errno));
    }
}

void BKLogManager::setLogToConsole(bool on) {
    std::lock_guard lock(_mutex);
    _logToConsole = on;
}

void BKLogManager::setLogToSTDERR(bool on) {
    std::lock_guard lock(_mutex);
    _logToSTDERR = on;
}

std::string BKLogManager::_pathForSessionID(const std::string& sessionID) const {
    return _cacheFolder + "/logs/" + sessionID;
}

// Writes the log's value to the descriptor. A false return before the copy leaves the byte count
// at 0.
bool BKLogManager::writeLogFor(const std::string& sessionID, int fd, bool inAHurry,
                               std::uint64_t* bytesWritten) {
    *bytesWritten = 0;
    bk_remote_log_snapshot snapshot;
    {
        std::lock_guard lock(_mutex);
        const std::string base = _pathForSessionID(sessionID);
        // The size on disk, with the compressed part counted as stored, not as inflated.
        const std::uint64_t total = sizeOf(base + ".ulog") + sizeOf(base + ".zlog");
        if (total > kMaxUploadBytes) {
            // The one-record notice replaces the log; the session that is open keeps logging into it.
            const bool current = _sessionID == sessionID;
            bk_remote_log notice;
            bk_remote_log& log = current ? _remote_log : notice;
            // The order matters: the log is closed before its files are unlinked, and opened again
            // afterwards so that the notice starts a new file. For a session that is not open, a
            // local log object does this and is closed at once.
            bk_remote_log_close(&log);
            internalDeleteLogFor(sessionID);
            if (bk_remote_log_init(&log, _cacheFolder.c_str(), sessionID.c_str()) && bk_remote_log_open(&log))
                bk_remote_log_write_record(&log, kTooLargeNotice, std::strlen(kTooLargeNotice),
                                           static_cast<std::time_t>(_clock()));
            if (!current)
                bk_remote_log_close(&log);
        } else if (inAHurry && total > kRemoteLogChunkBytes) {
            return false;
        }
        if (!bk_remote_log_snapshot_take(_cacheFolder.c_str(), sessionID.c_str(), false, &snapshot))
            return false;
    }
    // The copy of up to 16 MiB is made outside the lock, from the log as it stood: every thread's lines,
    // the main thread's too, go on being recorded meanwhile (past the snapshot, so not into this value).
    if (_testWhileCopying)
        _testWhileCopying();
    const bool written = bk_remote_log_snapshot_copy(&snapshot, fd, bytesWritten);
    // Released whether or not the copy succeeded.
    bk_remote_log_snapshot_release(&snapshot);
    return written;
}

std::set<std::string> BKLogManager::sessionIDsWithOldLogs() {
    std::set<std::string> ids;
    {
        std::lock_guard lock(_mutex);
        std::error_code ec;
        // If the folder cannot be opened, the loop does not run and the set is empty.
        for (const auto& entry : fs::directory_iterator(_cacheFolder + "/logs", ec)) {
            const fs::path& path = entry.path();
            // The .ulog file alone stands for a session, so one that also has a .zlog is looked at
            // once.
            if (path.extension() != ".ulog")
                continue;
            const std::string id = path.stem().string();
            // The scan also tidies up: a log that bk_is_unsent denies is deleted on the way,
            // directly, since the mutex is already held.
            if (!bk_is_unsent(path.c_str())) {
                internalDeleteLogFor(id);
                continue;
            }
            if (!_newSessionIDs.contains(id))
                ids.insert(id);
        }
    }
    return ids;
}

void BKLogManager::deleteLogFor(const std::string& sessionID) {
    // Goes through the serial queue, so lines queued earlier with logAsync are recorded first and
    // vanish with the log instead of arriving after it is gone.
    _queue->async([this, sessionID] {
        std::lock_guard lock(_mutex);
        // The session's log is gone with its end event: what it logs until the next session goes nowhere.
        if (_sessionID == sessionID) {
            bk_remote_log_close(&_remote_log);
            _sessionID.reset();
        }
        internalDeleteLogFor(sessionID);
    });
}

// The caller holds the mutex and has closed the log if it was open. A file that does not exist is
// ignored.
void BKLogManager::internalDeleteLogFor(const std::string& sessionID) {
    const std::string base = _pathForSessionID(sessionID);
    ::unlink((base + ".ulog").c_str());
    ::unlink((base + ".zlog").c_str());
}

std::optional<std::vector<BKLogManager::Record>>
BKLogManager::readLogValue(std::span<const std::uint8_t> value, std::string* error) {
    // The byte 90 is an empty array, the form a session without any log takes; it gives no records
    // and no error.
    if (value.size() == 1 && value[0] == 0x90)
        return std::vector<Record>{};
    bk_mp_reader reader;
    bk_mp_init(&reader, value.data(), value.size());
    // The raw must fill the value exactly: a log of 100 bytes makes a value of 105, with db and
    // four length bytes in front. Shorter raw forms are refused, which is why the log can be taken
    // from byte 5 below.
    if (bk_mp_next(&reader) != bk_mp_kind::raw || value[0] != 0xdb ||
        reader.header + reader.length != value.size()) {
        if (error)
            *error = "not a log value (a raw 32 of the whole log, or an empty array)";
        return std::nullopt;
    }
    return readLog(value.subspan(5), error);
}

std::optional<std::vector<BKLogManager::Record>> BKLogManager::readLog(std::span<const std::uint8_t> log,
                                                                       std::string* error) {
    if (log.size() < 5 || log[0] != 0xdd) {
        if (error)
            *error = "no array 32 header";
        return std::nullopt;
    }
    // The count is big-endian: dd 00 00 01 02 announces 258 records.
    const std::uint32_t count =
        (std::uint32_t(log[1]) << 24) | (std::uint32_t(log[2]) << 16) | (std::uint32_t(log[3]) << 8) | log[4];
    // A few bytes can inflate to a whole chunk: what a damaged or hostile log may inflate to is bounded.
    static constexpr std::size_t kMaxInflated = 256u << 20;
    std::vector<std::uint8_t> data;
    bool tooLong = false;
    // The callback cannot stop the loop, so it raises a flag and drops the chunk. All chunks have
    // the same size, so once one does not fit, no later one does.
    const auto tail = inflateStreams(log, 5, error, [&](std::span<const std::uint8_t> chunk) {
        if (data.size() + chunk.size() > kMaxInflated)
            tooLong = true;
        else
            data.insert(data.end(), chunk.begin(), chunk.end());
    });
    if (!tail)
        return std::nullopt;
    if (tooLong) {
        if (error)
            *error = "the compressed chunks inflate to more than " + std::to_string(kMaxInflated) + " bytes";
        return std::nullopt;
    }
    // The uncompressed tail joins the inflated chunks before parsing, so a record may lie across a
    // boundary between them.
    data.insert(data.end(), log.begin() + static_cast<std::ptrdiff_t>(*tail), log.end());

    std::vector<Record> records;
    bk_mp_reader reader;
    bk_mp_init(&reader, data.data(), data.size());
    // The count is only the header's claim: nothing is allocated for it ahead, and one that is too
    // high ends at the first record that cannot be read.
    for (std::uint32_t i = 0; i < count; ++i) {
        Record record;
        // Each bk_mp_next replaces the reader's current value, so the order of the chain is the
        // record's layout: a map of two, "Time", an int 32, "Message", a raw. The time has to be
        // taken before the next step overwrites it.
        const bool ok =
            bk_mp_next(&reader) == bk_mp_kind::map && reader.length == 2 &&
            (bk_mp_next(&reader), rawIs(reader, "Time")) && bk_mp_next(&reader) == bk_mp_kind::int32 &&
            ((record.time = bk_mp_int(&reader)), true) && (bk_mp_next(&reader), rawIs(reader, "Message")) &&
            bk_mp_next(&reader) == bk_mp_kind::raw;
        if (!ok) {
            if (error)
                *error =
                    "record " + std::to_string(i) + " of " + std::to_string(count) + " is cut or damaged";
            return std::nullopt;
        }
        // Copied, because the bytes belong to the local buffer.
        record.message.assign(reinterpret_cast<const char*>(bk_mp_raw_bytes(&reader)), reader.length);
        records.push_back(std::move(record));
    }
    // After the last message, what remains counts from that value's first byte: 12 remaining with
    // a 1-byte header and 11 bytes of text leaves 0. With no records nothing has been read, so all
    // the data is left over.
    const std::size_t left = count == 0 ? data.size() : reader.remaining - reader.header - reader.length;
    if (left != 0) {
        if (error)
            *error = std::to_string(left) + " bytes after the " + std::to_string(count) + " records";
        return std::nullopt;
    }
    return records;
}
