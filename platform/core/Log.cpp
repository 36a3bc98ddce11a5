/*
 * Writes log lines to stderr and, when a file is open, to that file with a time stamp. The four
 * printf-style methods format through writeFormatted, and write passes its string on as it is;
 * both ways end in writeLine, which does the output. The stream, path and program name share one
 * mutex, while the level is an atomic of its own, so a dropped line takes no lock.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

constexpr long kMaxLogBytes = 1 << 20;

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::string program = "wakeloop";
};

// Made on the first call, so a static object of another source file can log from its constructor.
LogState& state() {
    static LogState s;
    return s;
}

std::atomic<int> currentLevel{static_cast<int>(Log::Level::Info)};

const char* levelName(Log::Level level) {
    switch (level) {
    case Log::Level::Debug:
        return "debug";
    case Log::Level::Info:
        return "info";
    case Log::Level::Warning:
        return "warning";
    case Log::Level::Error:
        return "error";
    case Log::Level::Off:
        break;
    }
    return "off";
}

void writeLine(Log::Level level, const char* line) {
    if (static_cast<int>(level) < currentLevel.load(std::memory_order_relaxed))
        return;
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::fprintf(stderr, "%s %s: %s\n", s.program.c_str(), levelName(level), line);
    if (!s.file)
        return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(s.file, "%s %s: %s\n", stamp, levelName(level), line);
    std::fflush(s.file);
    // Checked after the write, so the file can pass the limit by the line just written. The stream
    // is closed before the rename and a new one opened under the old path; if that open fails,
    // `file` is null and later lines go to stderr only.
    if (std::ftell(s.file) > kMaxLogBytes) {
        std::fclose(s.file);
        std::error_code ec;
        std::filesystem::rename(s.path, s.path + ".1", ec);
        s.file = std::fopen(s.path.c_str(), "a");
    }
}

// Formatted on the stack and written as it is: a line logged mid-race makes no heap string.
void writeFormatted(Log::Level level, const char* format, va_list args) {
    // Tested here as well as in writeLine, so that a dropped line is not formatted.
    if (static_cast<int>(level) < currentLevel.load(std::memory_order_relaxed))
        return;
    char buffer[1024];
    // A text longer than 1023 bytes is cut to fit, with the terminating null in the last byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    writeLine(level, buffer);
}

} // namespace

// Works only inside a variadic function whose last named parameter is called `format`.
#define WKL_LOG_BODY(level)                                                                                  \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    writeFormatted(level, format, args);                                                                     \
    va_end(args)

void Log::debug(const char* format, ...) {
    WKL_LOG_BODY(Level::Debug);
}
void Log::info(const char* format, ...) {
    WKL_LOG_BODY(Level::Info);
}
void Log::warning(const char* format, ...) {
    WKL_LOG_BODY(Level::Warning);
}
void Log::error(const char* format, ...) {
    WKL_LOG_BODY(Level::Error);
}

void Log::write(Level level, const std::string& line) {
    writeLine(level, line.c_str());
}

void Log::setLevel(Level level) {
    currentLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

Log::Level Log::level() {
    return static_cast<Level>(currentLevel.load(std::memory_order_relaxed));
}

// `out` keeps its value when no name matches; the comparison is case-sensitive.
bool Log::parseLevel(const std::string& name, Level& out) {
    for (Level level : {Level::Debug, Level::Info, Level::Warning, Level::Error, Level::Off}) {
        if (name == levelName(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

void Log::setProgramName(const std::string& name) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.program = name;
}

bool Log::openFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    // The file open before is already closed here, so a failure leaves logging to stderr only.
    s.file = std::fopen(path.c_str(), "a");
    s.path = path;
    return s.file != nullptr;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
}

} // namespace platform
