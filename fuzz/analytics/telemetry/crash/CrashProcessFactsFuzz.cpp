#include "analytics/crashasync/TelemetryCrashProcessInfo.h"
#include "analytics/telemetry/crash/TelemetryCrashHostInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The readers of the kernel's texts that a crash report's facts come from, on arbitrary bytes: a process's
// stat line, its status text and the kernel's release.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto stat = TelemetryCrashProcessInfo::parseStat(text); stat && stat->name.size() > size)
        __builtin_trap();
    TelemetryCrashProcessInfo::parseTracerPid(text);
    TelemetryCrashHostInfo::Version version;
    TelemetryCrashHostInfo::parseRelease(text, &version);
    return 0;
}
