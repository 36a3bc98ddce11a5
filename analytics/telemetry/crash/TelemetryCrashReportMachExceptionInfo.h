#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The Mach exception a report from a system with Mach exceptions names: its type and codes.
class TelemetryCrashReportMachExceptionInfo {
public:
    TelemetryCrashReportMachExceptionInfo(std::uint64_t type, std::vector<std::uint64_t> codes)
        : _type(type), _codes(std::move(codes)) {}

    std::uint64_t type() const { return _type; }
    const std::vector<std::uint64_t>& codes() const { return _codes; }

private:
    std::uint64_t _type;
    std::vector<std::uint64_t> _codes;
};
