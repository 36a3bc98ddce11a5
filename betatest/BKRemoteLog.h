#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/types.h>

// A session's remote log on disk, kept with plain system calls so that a crash handler can copy it:
//
// - "<id>.ulog": an array 32 header (dd and the count of every record of the session, compressed ones
//   included), then the records not yet compressed;
// - "<id>.zlog": one zlib stream (default level) per 65,536 bytes of record data, appended in order.
//
// A record is a fixmap of two pairs: "Time" and an int 32 of whole seconds since 1970, then "Message" and
// the message as a raw. The uncompressed tail stays below 65,536 bytes: the append that fills it writes the
// part of its record that completes the chunk, deflates the chunk into the ".zlog" and starts a fresh
// ".ulog" with the rest of the record.
//
// An append that fails (a full disk, a damaged stream) leaves both files exactly as they were, so the
// header's count always matches the records.
struct bk_remote_log {
    char path[1024] = {};       // the cache folder, "/logs/" and the session id, without extension
    std::int32_t path_set = -1; // 0 when the path fitted
    int uncompressed_file = -1; // the ".ulog", -1 when closed
    std::uint32_t count = 0;
    std::uint32_t data_offset = 0; // where the uncompressed records start (5 after a fresh open)
    std::uint32_t end_offset = 0;
};

constexpr std::size_t kRemoteLogChunkBytes = 65536;

// Makes the "logs" folder (mode 0755) and sets the path; the log stays closed.
bool bk_remote_log_init(bk_remote_log* log, const char* cacheFolder, const char* sessionID);
// A fresh ".ulog" holding the header with the current count.
bool bk_remote_log_open(bk_remote_log* log);
void bk_remote_log_close(bk_remote_log* log);
bool bk_remote_log_write_record(bk_remote_log* log, const char* message, std::size_t length,
                                std::time_t time);
bool bk_remote_log_append(bk_remote_log* log, const std::uint8_t* bytes, std::size_t length);
// Deflates everything from `from`'s position to its end into one zlib stream appended to `to`.
bool bk_remote_log_compress(int from, int to);
// A session's log as one moment left it, for an upload: the ".ulog"'s header and its length, the ".zlog"'s
// length, and both files held open. Records appended later go past those lengths, a chunk deflated later
// goes into a new ".ulog" and past the ".zlog"'s length, and a deletion leaves the open files readable: the
// copy taken from it holds the count's records, whatever the log does meanwhile.
struct bk_remote_log_snapshot {
    int uncompressed_file = -1; // -1: the session has no ".ulog" (its value is an empty fixarray)
    int compressed_file = -1;   // -1: no ".zlog"
    std::uint8_t header[5] = {};
    std::uint64_t uncompressed_end = 0; // the ".ulog"'s length, header included
    std::uint64_t compressed_end = 0;
};

// Takes the snapshot; false, holding nothing, for a ".ulog" marked sent, one whose header cannot be read,
// or (in a hurry) one that has a ".zlog".
bool bk_remote_log_snapshot_take(const char* cacheFolder, const char* sessionID, bool inAHurry,
                                 bk_remote_log_snapshot* snapshot);
// Writes the snapshot's log value to `fd`: a raw 32 of the header, the ".zlog" and the tail, copied as they
// stand (an empty fixarray when the session has no ".ulog").
bool bk_remote_log_snapshot_copy(const bk_remote_log_snapshot* snapshot, int fd, std::uint64_t* bytesWritten);
void bk_remote_log_snapshot_release(bk_remote_log_snapshot* snapshot);
// The three at once.
bool bk_remote_log_copy_to_fd(const char* cacheFolder, const char* sessionID, int fd, bool inAHurry,
                              std::uint64_t* bytesWritten);
// Marks the ".ulog" as sent with a crash ("sent" and its zero in the first five bytes).
bool bk_remote_log_mark_sent(const char* cacheFolder, const char* sessionID);

// The system-log copy (notice level) and the standard-error line; false with errno set on failure.
bool bk_console_log(const char* message);
bool bk_stderr_log(const char* message, std::size_t length, double time, pid_t thread);
