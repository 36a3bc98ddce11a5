/*
 * Collects one request's lines in a memory stream and copies them to the output under a
 * process-wide lock when the log is destroyed.
 */
#include "tools/lab/LabRequestLog.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex& labRequestLogLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

LabRequestLog::LabRequestLog(std::FILE* out) : _out(out), _buffer(open_memstream(&_text, &_length)) {}

LabRequestLog::~LabRequestLog() {
    if (!_buffer)
        return;
    // Closing brings _text and _length up to date, so it must come before the write.
    std::fclose(_buffer);
    {
        const std::lock_guard hold(labRequestLogLock());
        std::fwrite(_text, 1, _length, _out);
        std::fflush(_out);
    }
    std::free(_text);
}
