/*
 * Keeps one thread's data as a plain value: the constructor fills it once, and const accessors
 * read it back with no setter to change it later.
 */
#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReportRegisterInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashReportStackFrameInfo.h"

#include <cstdint>
#include <utility>
#include <vector>

// One thread of a report: its number, its frames (innermost first), whether it crashed, and its
// registers (those of the crashed thread).
class TelemetryCrashReportThreadInfo {
public:
    // Both vectors are taken by value and moved into the members, so a caller that passes
    // temporaries or uses std::move copies no elements. The arguments are stored as given;
    // matching `registers` to `crashed` is up to the caller.
    TelemetryCrashReportThreadInfo(std::uint32_t threadNumber,
                                   std::vector<TelemetryCrashReportStackFrameInfo> stackFrames, bool crashed,
                                   std::vector<TelemetryCrashReportRegisterInfo> registers)
        : _threadNumber(threadNumber), _stackFrames(std::move(stackFrames)), _crashed(crashed),
          _registers(std::move(registers)) {}

    std::uint32_t threadNumber() const { return _threadNumber; }
    // Refers to this object's own vector, so copy it if it must outlive the thread info.
    const std::vector<TelemetryCrashReportStackFrameInfo>& stackFrames() const { return _stackFrames; }
    bool crashed() const { return _crashed; }
    const std::vector<TelemetryCrashReportRegisterInfo>& registers() const { return _registers; }

private:
    std::uint32_t _threadNumber;
    std::vector<TelemetryCrashReportStackFrameInfo> _stackFrames;
    bool _crashed;
    std::vector<TelemetryCrashReportRegisterInfo> _registers;
};
