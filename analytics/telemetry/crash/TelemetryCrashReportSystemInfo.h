#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The system a report was written on: its operating system and version (and build when known), the
// processor architecture, and the time of the crash (seconds since 1970; none when the report says 0).
// The enumerations are the report file's; values outside them are kept as they came.
class TelemetryCrashReportSystemInfo {
public:
    enum OperatingSystem : std::int32_t { MAC_OS_X = 0, IPHONE_OS = 1, IPHONE_SIMULATOR = 2, OS_UNKNOWN = 3 };
    enum Architecture : std::int32_t {
        X86_32 = 0,
        X86_64 = 1,
        ARMV6 = 2,
        PPC = 3,
        PPC64 = 4,
        ARMV7 = 5,
        ARCHITECTURE_UNKNOWN = 6,
    };

    TelemetryCrashReportSystemInfo(std::int32_t operatingSystem, std::string operatingSystemVersion,
                                   std::int32_t architecture, std::optional<std::int64_t> timestamp)
        : TelemetryCrashReportSystemInfo(operatingSystem, std::move(operatingSystemVersion), std::nullopt,
                                         architecture, timestamp) {}
    TelemetryCrashReportSystemInfo(std::int32_t operatingSystem, std::string operatingSystemVersion,
                                   std::optional<std::string> operatingSystemBuild, std::int32_t architecture,
                                   std::optional<std::int64_t> timestamp)
        : _operatingSystem(operatingSystem), _operatingSystemVersion(std::move(operatingSystemVersion)),
          _operatingSystemBuild(std::move(operatingSystemBuild)), _architecture(architecture),
          _timestamp(timestamp) {}

    std::int32_t operatingSystem() const { return _operatingSystem; }
    const std::string& operatingSystemVersion() const { return _operatingSystemVersion; }
    const std::optional<std::string>& operatingSystemBuild() const { return _operatingSystemBuild; }
    std::int32_t architecture() const { return _architecture; }
    const std::optional<std::int64_t>& timestamp() const { return _timestamp; }

private:
    std::int32_t _operatingSystem;
    std::string _operatingSystemVersion;
    std::optional<std::string> _operatingSystemBuild;
    std::int32_t _architecture;
    std::optional<std::int64_t> _timestamp;
};
