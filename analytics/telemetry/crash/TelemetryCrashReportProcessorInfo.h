#pragma once

#include <cstdint>

// A processor by its type and subtype; with the Mach encoding they are Mach CPU types (x86_64
// 0x1000007, arm64 0x100000C).
class TelemetryCrashReportProcessorInfo {
public:
    TelemetryCrashReportProcessorInfo(std::uint32_t typeEncoding, std::uint64_t type, std::uint64_t subtype)
        : _typeEncoding(typeEncoding), _type(type), _subtype(subtype) {}

    std::uint32_t typeEncoding() const { return _typeEncoding; }
    std::uint64_t type() const { return _type; }
    std::uint64_t subtype() const { return _subtype; }

    static constexpr std::uint32_t kTypeEncodingUnknown = 0;
    static constexpr std::uint32_t kTypeEncodingMach = 1;

private:
    std::uint32_t _typeEncoding;
    std::uint64_t _type;
    std::uint64_t _subtype;
};
