/*
 * Keeps a report's machine details as one value, filled by its constructor and read through
 * getters, with the parts that may be unknown held as empty optionals.
 */
#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReportProcessorInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The machine a report was written on: its model name and processor when known, and its processor counts.
class TelemetryCrashReportMachineInfo {
public:
    TelemetryCrashReportMachineInfo(std::optional<std::string> modelName,
                                    std::optional<TelemetryCrashReportProcessorInfo> processorInfo,
                                    std::uint32_t processorCount, std::uint32_t logicalProcessorCount)
        : _modelName(std::move(modelName)), _processorInfo(std::move(processorInfo)),
          _processorCount(processorCount), _logicalProcessorCount(logicalProcessorCount) {}

    // Test it before dereferencing: an empty optional means the name is not known, which is a
    // different state from a name that is an empty string.
    const std::optional<std::string>& modelName() const { return _modelName; }
    const std::optional<TelemetryCrashReportProcessorInfo>& processorInfo() const { return _processorInfo; }
    std::uint32_t processorCount() const { return _processorCount; }
    std::uint32_t logicalProcessorCount() const { return _logicalProcessorCount; }

private:
    std::optional<std::string> _modelName;
    std::optional<TelemetryCrashReportProcessorInfo> _processorInfo;
    // Both counts are plain numbers with no unknown state, and nothing here checks one against the
    // other.
    std::uint32_t _processorCount;
    std::uint32_t _logicalProcessorCount;
};
