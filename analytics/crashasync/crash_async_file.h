#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A report file written from a signal handler: a 256-byte buffer (writes larger than it go straight to the
// descriptor), interrupted writes repeated, and a limit on the file's size. Any failure is sticky: once a
// write fails or passes the limit, nothing more is written and every later write answers false, so that a
// cut report is never taken for a whole one. Async-signal-safe; no allocation.
class crash_async_file {
public:
    static constexpr std::size_t kBufferSize = 256;
    static constexpr std::size_t kDefaultLimit = 65536;
    // ::write, or a stand-in for tests.
    using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t length);

    explicit crash_async_file(int fd, std::size_t limit = kDefaultLimit,
                              WriteFunction writeFunction = nullptr);
    crash_async_file(const crash_async_file&) = delete;
    crash_async_file& operator=(const crash_async_file&) = delete;

    // Takes the bytes, up to the limit: false when they did not all fit or a write failed.
    bool write(const void* data, std::size_t length);
    // Writes out the buffer; false after any failure.
    bool flush();
    // Flushes and closes the descriptor; false after any failure.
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
