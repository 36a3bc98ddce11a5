#pragma once

#include "analytics/crashasync/crash_async_thread_state.h"

#include <cstdint>

// How a report names the system it was written on, in the report file's enumerations, which have no entry
// for Linux or for 64-bit ARM: the operating system is "unknown" (3); the architecture X86_64 (1) on x86_64
// and "unknown" (6) on aarch64; the processor in Mach's numbering (x86_64 0x1000007 subtype 3, arm64
// 0x100000C subtype 0), so that the text form names it "X86-64" or "ARM-64" and its images "x86_64" or
// "arm64". An image's identifier is its GNU build-id, usually 20 bytes.
namespace crash_host_platform {

constexpr std::int32_t kOperatingSystemUnknown = 3;
constexpr std::int32_t kArchitectureX86_64 = 1;
constexpr std::int32_t kArchitectureUnknown = 6;
constexpr std::uint32_t kTypeEncodingMach = 1;
constexpr std::uint64_t kCpuSubtypeX86_64All = 3;
constexpr std::uint64_t kCpuSubtypeArm64All = 0;

constexpr std::int32_t kOperatingSystem = kOperatingSystemUnknown;
#if defined(__x86_64__)
constexpr std::int32_t kArchitecture = kArchitectureX86_64;
constexpr std::uint64_t kCpuType = crash_async_thread_state::kCpuTypeX86_64;
constexpr std::uint64_t kCpuSubtype = kCpuSubtypeX86_64All;
#elif defined(__aarch64__)
constexpr std::int32_t kArchitecture = kArchitectureUnknown;
constexpr std::uint64_t kCpuType = crash_async_thread_state::kCpuTypeArm64;
constexpr std::uint64_t kCpuSubtype = kCpuSubtypeArm64All;
#else
constexpr std::int32_t kArchitecture = kArchitectureUnknown;
constexpr std::uint64_t kCpuType = 0;
constexpr std::uint64_t kCpuSubtype = 0;
#endif

} // namespace crash_host_platform
