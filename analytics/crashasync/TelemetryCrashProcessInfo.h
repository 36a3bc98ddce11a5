#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// What the kernel tells of a process: its number, command name, parent, whether a debugger traces it and
// when it started. Read from /proc (stat and status); not async-signal-safe, so the crash reporter reads it
// ahead of any crash.
class TelemetryCrashProcessInfo {
public:
    // The facts of this process; none when /proc cannot tell them.
    static std::optional<TelemetryCrashProcessInfo> currentProcessInfo();
    static std::optional<TelemetryCrashProcessInfo> initWithProcessID(pid_t pid);

    // The facts in a /proc/<pid>/stat line ("pid (comm) state ppid ... starttime ..."), the start time in
    // clock ticks after boot; none when the line does not have that shape.
    struct StatLine {
        pid_t pid = 0;
        std::string name;
        pid_t parentProcessID = 0;
        std::uint64_t startTicks = 0;
    };
    static std::optional<StatLine> parseStat(std::string_view line);
    // The "TracerPid:" value of a /proc/<pid>/status text; none when it has no such line.
    static std::optional<pid_t> parseTracerPid(std::string_view status);

    pid_t processID() const { return _processID; }
    const std::string& processName() const { return _processName; }
    pid_t parentProcessID() const { return _parentProcessID; }
    bool isTraced() const { return _traced; }
    // Seconds since 1970; 0 when the boot time is unknown.
    std::int64_t startTime() const { return _startTime; }

private:
    pid_t _processID = 0;
    std::string _processName;
    pid_t _parentProcessID = 0;
    bool _traced = false;
    std::int64_t _startTime = 0;
};
