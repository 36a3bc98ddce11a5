#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReportStackFrameInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The uncaught exception a report names: its name, its reason, and the frames it was thrown from
// when the report has any.
class TelemetryCrashReportExceptionInfo {
public:
    TelemetryCrashReportExceptionInfo(
        std::string exceptionName, std::string exceptionReason,
        std::optional<std::vector<TelemetryCrashReportStackFrameInfo>> stackFrames)
        : _exceptionName(std::move(exceptionName)), _exceptionReason(std::move(exceptionReason)),
          _stackFrames(std::move(stackFrames)) {}

    const std::string& exceptionName() const { return _exceptionName; }
    const std::string& exceptionReason() const { return _exceptionReason; }
    const std::optional<std::vector<TelemetryCrashReportStackFrameInfo>>& stackFrames() const {
        return _stackFrames;
    }

private:
    std::string _exceptionName;
    std::string _exceptionReason;
    std::optional<std::vector<TelemetryCrashReportStackFrameInfo>> _stackFrames;
};
