#pragma once

#include "analytics/telemetry/crash/TelemetryCrashReportSymbolInfo.h"

#include <cstdint>
#include <optional>
#include <utility>

// One frame of a stack: its instruction pointer and, when the report has it, its symbol.
class TelemetryCrashReportStackFrameInfo {
public:
    TelemetryCrashReportStackFrameInfo(std::uint64_t instructionPointer,
                                       std::optional<TelemetryCrashReportSymbolInfo> symbolInfo)
        : _instructionPointer(instructionPointer), _symbolInfo(std::move(symbolInfo)) {}

    std::uint64_t instructionPointer() const { return _instructionPointer; }
    const std::optional<TelemetryCrashReportSymbolInfo>& symbolInfo() const { return _symbolInfo; }

private:
    std::uint64_t _instructionPointer;
    std::optional<TelemetryCrashReportSymbolInfo> _symbolInfo;
};
