/*
 * Gathers small pieces of a report in a fixed buffer and hands them to the descriptor in the order
 * given. A write flushes first when its piece has no room left, and close flushes before it gives
 * up the descriptor.
 */
#include "analytics/crashasync/crash_async_file.h"

#include "analytics/crashasync/crash_async_read.h"

#include <cerrno>
#include <unistd.h>

crash_async_file::crash_async_file(int fd, std::size_t limit, WriteFunction writeFunction)
    : _fd(fd), _limit(limit), _writeFunction(writeFunction ? writeFunction : ::write) {}

bool crash_async_file::writeAll(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const ssize_t written = _writeFunction(_fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 counts as a failure too; repeating it could loop without end.
        if (written <= 0) {
            _failed = true;
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool crash_async_file::write(const void* data, std::size_t length) {
    if (_failed || !fits(length))
        return false;
    // With 200 bytes buffered, a piece of 100 exceeds the 56 left, so the older bytes go out
    // first.
    if (length > kBufferSize - _buffered) {
        if (!flush())
            return false;
    }
    if (length > kBufferSize) {
        if (!writeAll(data, length))
            return false;
    } else {
        crash_async_memcpy(_buffer + _buffered, data, length);
        _buffered += length;
    }
    _total += length;
    return true;
}

bool crash_async_file::flush() {
    if (_failed)
        return false;
    if (_buffered > 0 && !writeAll(_buffer, _buffered))
        return false;
    _buffered = 0;
    return true;
}

bool crash_async_file::close() {
    const bool flushed = flush();
    const bool closed = _fd < 0 || ::close(_fd) == 0;
    // A second close then finds no descriptor and cannot close a reused number.
    _fd = -1;
    return flushed && closed;
}
