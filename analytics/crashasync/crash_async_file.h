#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A report file written from a signal handler: a 256-byte buffer (writes larger than it go straight to the
// descriptor), interrupted writes repeated, and a limit on the file's size. A write that would pass the
// limit writes nothing and leaves the count as it was, so that a later, shorter piece can still fit; a
// writer that must not leave a gap asks `fits` before it starts a piece. A failed write to the descriptor
// sticks: nothing more is written and every later write answers false, so that a damaged report is never
// taken for a whole one. Async-signal-safe; no allocation.
class crash_async_file {
public:
    static constexpr std::size_t kBufferSize = 256;
    static constexpr std::size_t kDefaultLimit = 65536;
    // ::write, or a stand-in for tests.
    using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t length);

    // A limit of 0 is no limit.
    explicit crash_async_file(int fd, std::size_t limit = kDefaultLimit,
                              WriteFunction writeFunction = nullptr);
    crash_async_file(const crash_async_file&) = delete;
    crash_async_file& operator=(const crash_async_file&) = delete;

    // Takes all the bytes, or none: false when they would pass the limit or a write failed.
    bool write(const void* data, std::size_t length);
    // Whether `length` more bytes stay within the limit.
    bool fits(std::size_t length) const { return _limit == 0 || length <= _limit - _total; }
    // Writes out the buffer; false after a failed write.
    bool flush();
    // Flushes and closes the descriptor; false after a failed write.
    bool close();

    bool failed() const { return _failed; }
    // The bytes taken so far (written or buffered).
    std::size_t size() const { return _total; }
    int fd() const { return _fd; }

private:
    bool writeAll(const void* data, std::size_t length);

    int _fd;
    std::size_t _limit;
    WriteFunction _writeFunction;
    std::size_t _total = 0;
    std::size_t _buffered = 0;
    bool _failed = false;
    std::uint8_t _buffer[kBufferSize] = {};
};
