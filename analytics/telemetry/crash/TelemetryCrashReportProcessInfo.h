/*
 * Holds what a report says of the crashed process and its parent as one value, filled once by the
 * constructor and read through getters; each optional has to be tested before it is dereferenced.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The crashed process and its parent. Names and path may be missing; the start time is seconds since
// 1970 when the report has one.
class TelemetryCrashReportProcessInfo {
public:
    // The names and path share one type and so do the two process IDs, so arguments passed in the
    // wrong order still compile; keep callers in step with this order.
    TelemetryCrashReportProcessInfo(std::optional<std::string> processName, std::uint32_t processID,
                                    std::optional<std::string> processPath,
                                    std::optional<std::int64_t> processStartTime,
                                    std::optional<std::string> parentProcessName,
                                    std::uint32_t parentProcessID, bool native)
        : _processName(std::move(processName)), _processID(processID), _processPath(std::move(processPath)),
          _processStartTime(processStartTime), _parentProcessName(std::move(parentProcessName)),
          _parentProcessID(parentProcessID), _native(native) {}

    const std::optional<std::string>& processName() const { return _processName; }
    std::uint32_t processID() const { return _processID; }
    const std::optional<std::string>& processPath() const { return _processPath; }
    const std::optional<std::int64_t>& processStartTime() const { return _processStartTime; }
    const std::optional<std::string>& parentProcessName() const { return _parentProcessName; }
    std::uint32_t parentProcessID() const { return _parentProcessID; }
    bool native() const { return _native; }

private:
    std::optional<std::string> _processName;
    std::uint32_t _processID;
    std::optional<std::string> _processPath;
    // Signed and 64 bits wide, so times past 2038 fit. Absence is the empty optional and not 0,
    // which would be a real moment at the start of 1970.
    std::optional<std::int64_t> _processStartTime;
    std::optional<std::string> _parentProcessName;
    std::uint32_t _parentProcessID;
    bool _native;
};
