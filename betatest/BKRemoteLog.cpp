#include "betatest/BKRemoteLog.h"

#include "betatest/BKFileDescriptorCodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// "path" + suffix into `out`; false when it does not fit.
bool withSuffix(const char* path, const char* suffix, char* out, std::size_t capacity) {
    const int written = std::snprintf(out, capacity, "%s%s", path, suffix);
    return written > 0 && static_cast<std::size_t>(written) < capacity;
}

bool pwriteAll(int fd, const std::uint8_t* bytes, std::size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, bytes, length, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

ssize_t readSome(int fd, std::uint8_t* bytes, std::size_t length) {
    std::size_t total = 0;
    while (total < length) {
        const ssize_t got = ::read(fd, bytes + total, length - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

bool writeHeader(int fd, std::uint32_t count) {
    const std::uint8_t header[5] = {0xdd, static_cast<std::uint8_t>(count >> 24),
                                    static_cast<std::uint8_t>(count >> 16),
                                    static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    return pwriteAll(fd, header, sizeof header, 0);
}

// One deflater and its output buffer per thread, reset for each stream: setting zlib up afresh for every
// 64 KiB chunk cost more than the chunk's deflating (its tables are allocated and cleared each time).
struct Deflater {
    z_stream stream{};
    bool ready = false;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kRemoteLogChunkBytes);
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(kRemoteLogChunkBytes);
    Deflater() { ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater() {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

Deflater& deflater() {
    thread_local Deflater instance;
    return instance;
}

// Runs one zlib stream over the pieces that `next` hands out (an empty piece ends it) into `to`.
template <class Next>
bool deflateInto(int to, Next next) {
    Deflater& d = deflater();
    if (!d.ready || deflateReset(&d.stream) != Z_OK)
        return false;
    z_stream& stream = d.stream;
    std::vector<std::uint8_t>& out = d.out;
    bool ok = true;
    bool finished = false;
    while (ok && !finished) {
        bool last = false;
        const std::uint8_t* piece = nullptr;
        std::size_t length = 0;
        if (!next(piece, length, last)) {
            ok = false;
            break;
        }
        stream.next_in = const_cast<Bytef*>(piece);
        stream.avail_in = static_cast<uInt>(length);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            const std::size_t produced = out.size() - stream.avail_out;
            if (produced > 0 && !bk_fd_write_all(to, out.data(), produced)) {
                ok = false;
                break;
            }
            if (result == Z_STREAM_END)
                finished = true;
        } while (stream.avail_out == 0 || (last && !finished));
    }
    return ok && finished;
}

bool compressBytes(const std::uint8_t* bytes, std::size_t length, int to) {
    bool handed = false;
    return deflateInto(to, [&](const std::uint8_t*& piece, std::size_t& size, bool& last) {
        piece = bytes;
        size = handed ? 0 : length;
        last = true;
        handed = true;
        return true;
    });
}

off_t fileSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

} // namespace

bool bk_remote_log_init(bk_remote_log* log, const char* cacheFolder, const char* sessionID) {
    log->uncompressed_file = -1;
    log->count = 0;
    log->data_offset = 0;
    log->end_offset = 0;
    const std::size_t folderLength = bk_string_length(cacheFolder);
    const std::size_t idLength = bk_string_length(sessionID);
    if (folderLength + idLength + 12 > sizeof log->path) {
        log->path[0] = '\0';
        log->path_set = -1;
        return false;
    }
    // Fits, as checked: folder, "/logs/", id and room for an extension and the zero.
    char* p = log->path;
    std::memcpy(p, cacheFolder, folderLength);
    p += folderLength;
    std::memcpy(p, "/logs", 5);
    p[5] = '\0';
    ::mkdir(cacheFolder, 0755);
    ::mkdir(log->path, 0755);
    p[5] = '/';
    std::memcpy(p + 6, sessionID, idLength);
    p[6 + idLength] = '\0';
    log->path_set = 0;
    return true;
}

bool bk_remote_log_open(bk_remote_log* log) {
    bk_remote_log_close(log);
    char ulog[sizeof log->path + 8];
    if (log->path_set != 0 || !withSuffix(log->path, ".ulog", ulog, sizeof ulog))
        return false;
    const int fd = ::open(ulog, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (!writeHeader(fd, log->count)) {
        ::close(fd);
        return false;
    }
    log->uncompressed_file = fd;
    log->data_offset = 5;
    log->end_offset = 5;
    return true;
}

void bk_remote_log_close(bk_remote_log* log) {
    if (log->uncompressed_file >= 0)
        ::close(log->uncompressed_file);
    log->uncompressed_file = -1;
}

bool bk_remote_log_write_record(bk_remote_log* log, const char* message, std::size_t length,
                                std::time_t time) {
    static constexpr std::uint8_t kTimeKey[] = {0x82, 0xa4, 'T', 'i', 'm', 'e'};
    static constexpr std::uint8_t kMessageKey[] = {0xa7, 'M', 'e', 's', 's', 'a', 'g', 'e'};
    if (length > 0xffffffffu)
        return false;
    std::vector<std::uint8_t> record;
    record.reserve(sizeof kTimeKey + 5 + sizeof kMessageKey + 5 + length);
    record.insert(record.end(), std::begin(kTimeKey), std::end(kTimeKey));
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::int32_t>(time));
    record.insert(record.end(),
                  {0xd2, static_cast<std::uint8_t>(seconds >> 24), static_cast<std::uint8_t>(seconds >> 16),
                   static_cast<std::uint8_t>(seconds >> 8), static_cast<std::uint8_t>(seconds)});
    record.insert(record.end(), std::begin(kMessageKey), std::end(kMessageKey));
    const auto size = static_cast<std::uint32_t>(length);
    if (size < 32)
        record.push_back(static_cast<std::uint8_t>(0xa0 | size));
    else if (size < 65536)
        record.insert(record.end(),
                      {0xda, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
    else
        record.insert(record.end(),
                      {0xdb, static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                       static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
    record.insert(record.end(), message, message + length);
    return bk_remote_log_append(log, record.data(), record.size());
}

bool bk_remote_log_append(bk_remote_log* log, const std::uint8_t* bytes, std::size_t length) {
    const int fd = log->uncompressed_file;
    if (fd < 0 || log->path_set != 0 || log->count == 0xffffffffu ||
        std::uint64_t(log->end_offset) + length > 0xffffffffu)
        return false;
    const std::uint32_t end = log->end_offset;
    const std::size_t uncompressed = end - log->data_offset;

    if (uncompressed + length < kRemoteLogChunkBytes) {
        if (!pwriteAll(fd, bytes, length, end) || !writeHeader(fd, log->count + 1)) {
            // Back to the last whole record, under the count that matches it.
            (void)::ftruncate(fd, end);
            (void)writeHeader(fd, log->count);
            return false;
        }
        log->count += 1;
        log->end_offset = end + static_cast<std::uint32_t>(length);
        return true;
    }

    // The record fills the chunk: its first part completes the tail, which is deflated; whole chunks of a
    // long record are deflated straight from memory; the rest starts a fresh tail. The fresh ".ulog" is made
    // beside the old one and renamed over it only once everything is written, so any failure can be undone
    // by cutting both files back.
    char zlog[sizeof log->path + 8];
    char ulog[sizeof log->path + 8];
    char fresh[sizeof log->path + 12];
    if (!withSuffix(log->path, ".zlog", zlog, sizeof zlog) ||
        !withSuffix(log->path, ".ulog", ulog, sizeof ulog) ||
        !withSuffix(log->path, ".ulog.new", fresh, sizeof fresh))
        return false;
    const int zfd = ::open(zlog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (zfd < 0)
        return false;
    const off_t zlogSize = fileSize(zfd);
    int tail = -1;
    const auto undo = [&] {
        (void)::ftruncate(fd, end);
        if (zlogSize == 0)
            ::unlink(zlog);
        else if (zlogSize > 0)
            (void)::ftruncate(zfd, zlogSize);
        ::close(zfd);
        if (tail >= 0) {
            ::close(tail);
            ::unlink(fresh);
        }
        return false;
    };
    if (zlogSize < 0)
        return undo();

    std::size_t used = kRemoteLogChunkBytes - uncompressed;
    if (!pwriteAll(fd, bytes, used, end) || ::lseek(fd, log->data_offset, SEEK_SET) < 0 ||
        !bk_remote_log_compress(fd, zfd))
        return undo();
    while (length - used >= kRemoteLogChunkBytes) {
        if (!compressBytes(bytes + used, kRemoteLogChunkBytes, zfd))
            return undo();
        used += kRemoteLogChunkBytes;
    }
    tail = ::open(fresh, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (tail < 0 || !writeHeader(tail, log->count + 1) || !pwriteAll(tail, bytes + used, length - used, 5) ||
        ::rename(fresh, ulog) != 0)
        return undo();
    ::close(zfd);
    ::close(fd);
    log->uncompressed_file = tail;
    log->count += 1;
    log->data_offset = 5;
    log->end_offset = static_cast<std::uint32_t>(5 + length - used);
    return true;
}

bool bk_remote_log_compress(int from, int to) {
    std::vector<std::uint8_t>& in = deflater().in;
    bool done = false;
    return deflateInto(to, [&](const std::uint8_t*& piece, std::size_t& size, bool& last) {
        if (done) {
            piece = nullptr, size = 0, last = true;
            return true;
        }
        const ssize_t got = readSome(from, in.data(), in.size());
        if (got < 0)
            return false;
        // One byte more tells whether this piece is the last.
        std::uint8_t peek = 0;
        const ssize_t more = readSome(from, &peek, 1);
        if (more < 0 || (more == 1 && ::lseek(from, -1, SEEK_CUR) < 0))
            return false;
        piece = in.data();
        size = static_cast<std::size_t>(got);
        last = more == 0;
        done = last;
        return true;
    });
}

bool bk_remote_log_snapshot_take(const char* cacheFolder, const char* sessionID, bool inAHurry,
                                 bk_remote_log_snapshot* snapshot) {
    *snapshot = bk_remote_log_snapshot{};
    bk_remote_log log;
    if (!bk_remote_log_init(&log, cacheFolder, sessionID))
        return false;
    char ulog[sizeof log.path + 8];
    char zlog[sizeof log.path + 8];
    if (!withSuffix(log.path, ".ulog", ulog, sizeof ulog) ||
        !withSuffix(log.path, ".zlog", zlog, sizeof zlog))
        return false;
    snapshot->uncompressed_file = ::open(ulog, O_RDONLY | O_CLOEXEC);
    if (snapshot->uncompressed_file < 0)
        return true;
    snapshot->compressed_file = ::open(zlog, O_RDONLY | O_CLOEXEC);
    const off_t uncompressedEnd = fileSize(snapshot->uncompressed_file);
    const off_t compressedEnd = snapshot->compressed_file >= 0 ? fileSize(snapshot->compressed_file) : 0;
    if (uncompressedEnd < off_t(sizeof snapshot->header) || compressedEnd < 0 ||
        readSome(snapshot->uncompressed_file, snapshot->header, sizeof snapshot->header) !=
            ssize_t(sizeof snapshot->header) ||
        std::memcmp(snapshot->header, "sent", 5) == 0 || (inAHurry && snapshot->compressed_file >= 0)) {
        bk_remote_log_snapshot_release(snapshot);
        return false;
    }
    snapshot->uncompressed_end = static_cast<std::uint64_t>(uncompressedEnd);
    snapshot->compressed_end = static_cast<std::uint64_t>(compressedEnd);
    return true;
}

bool bk_remote_log_snapshot_copy(const bk_remote_log_snapshot* snapshot, int fd,
                                 std::uint64_t* bytesWritten) {
    *bytesWritten = 0;
    if (snapshot->uncompressed_file < 0) {
        const std::uint8_t empty = 0x90;
        if (!bk_fd_write_all(fd, &empty, 1))
            return false;
        *bytesWritten = 1;
        return true;
    }
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || !bk_fd_write_raw32_header(fd, 0) ||
        !bk_fd_write_all(fd, snapshot->header, sizeof snapshot->header))
        return false;
    // Each file up to its length at the snapshot, read by offset: what the log appends meanwhile is not
    // this value's.
    std::uint64_t copied = sizeof snapshot->header;
    std::uint8_t piece[512];
    const auto copyRange = [&](int from, std::uint64_t offset, std::uint64_t end) {
        while (offset < end) {
            const ssize_t got = ::pread(from, piece, std::min<std::uint64_t>(sizeof piece, end - offset),
                                        static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // A file cut below its length since (a log opened afresh under the same id) cannot give it.
            if (got <= 0 || !bk_fd_write_all(fd, piece, static_cast<std::size_t>(got)))
                return false;
            offset += static_cast<std::uint64_t>(got);
            copied += static_cast<std::uint64_t>(got);
        }
        return true;
    };
    if ((snapshot->compressed_file >= 0 &&
         !copyRange(snapshot->compressed_file, 0, snapshot->compressed_end)) ||
        !copyRange(snapshot->uncompressed_file, sizeof snapshot->header, snapshot->uncompressed_end))
        return false;
    if (copied > 0xffffffffu || ::lseek(fd, start, SEEK_SET) < 0 ||
        !bk_fd_write_raw32_header(fd, static_cast<std::uint32_t>(copied)) || ::lseek(fd, 0, SEEK_END) < 0)
        return false;
    *bytesWritten = 5 + copied;
    return true;
}

void bk_remote_log_snapshot_release(bk_remote_log_snapshot* snapshot) {
    if (snapshot->uncompressed_file >= 0)
        ::close(snapshot->uncompressed_file);
    if (snapshot->compressed_file >= 0)
        ::close(snapshot->compressed_file);
    *snapshot = bk_remote_log_snapshot{};
}

bool bk_remote_log_copy_to_fd(const char* cacheFolder, const char* sessionID, int fd, bool inAHurry,
                              std::uint64_t* bytesWritten) {
    *bytesWritten = 0;
    bk_remote_log_snapshot snapshot;
    if (!bk_remote_log_snapshot_take(cacheFolder, sessionID, inAHurry, &snapshot))
        return false;
    const bool copied = bk_remote_log_snapshot_copy(&snapshot, fd, bytesWritten);
    bk_remote_log_snapshot_release(&snapshot);
    return copied;
}

bool bk_remote_log_mark_sent(const char* cacheFolder, const char* sessionID) {
    bk_remote_log log;
    char ulog[sizeof log.path + 8];
    if (!bk_remote_log_init(&log, cacheFolder, sessionID) ||
        !withSuffix(log.path, ".ulog", ulog, sizeof ulog))
        return false;
    const int fd = ::open(ulog, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = pwriteAll(fd, reinterpret_cast<const std::uint8_t*>("sent"), 5, 0);
    ::close(fd);
    return ok;
}

bool bk_console_log(const char* message) {
    static const bool opened = [] {
        ::openlog("betakit", LOG_NDELAY, LOG_USER);
        return true;
    }();
    (void)opened;
    ::syslog(LOG_NOTICE, "%s\n", message);
    return true;
}

bool bk_stderr_log(const char* message, std::size_t length, double time, pid_t thread) {
    static const std::string processName = program_invocation_short_name;
    static const std::string processID = std::to_string(::getpid());
    const std::time_t seconds = static_cast<std::time_t>(std::floor(time));
    int millis = static_cast<int>((time - std::floor(time)) * 1000.0);
    millis = std::clamp(millis, 0, 999);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char date[40];
    const int dateLength =
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    char threadText[24];
    const int threadLength = std::snprintf(threadText, sizeof threadText, "%d", static_cast<int>(thread));
    auto piece = [](const void* bytes, std::size_t size) { return iovec{const_cast<void*>(bytes), size}; };
    iovec pieces[10] = {
        piece(date, static_cast<std::size_t>(std::max(dateLength, 0))),
        piece(" ", 1),
        piece(processName.data(), processName.size()),
        piece("[", 1),
        piece(processID.data(), processID.size()),
        piece(":", 1),
        piece(threadText, static_cast<std::size_t>(std::max(threadLength, 0))),
        piece("] ", 2),
        piece(message, length),
        piece("\n", 1),
    };
    return ::writev(STDERR_FILENO, pieces, 10) >= 0;
}
