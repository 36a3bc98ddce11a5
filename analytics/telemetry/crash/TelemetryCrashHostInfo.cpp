/*
 * Asks uname for the kernel's release text and reads its leading dotted numbers into a version.
 * The host info object is returned whether or not this works, so a failed call or an odd text
 * shows only in the log and in the numbers left at 0.
 */
#include "analytics/telemetry/crash/TelemetryCrashHostInfo.h"

#include "platform/core/Log.h"

#include <charconv>
#include <sys/utsname.h>

RefPtr<TelemetryCrashHostInfo> TelemetryCrashHostInfo::currentHostInfo() {
    auto info = RefPtr<TelemetryCrashHostInfo>::make();
    utsname names{};
    if (uname(&names) != 0) {
        platform::Log::error("Failed to fetch the kernel release");
        return info;
    }
    if (!parseRelease(names.release, &info->_version))
        platform::Log::warning("Unexpected kernel release string format: %s", names.release);
    return info;
}

bool TelemetryCrashHostInfo::parseRelease(std::string_view release, Version* version) {
    const char* cursor = release.data();
    const char* const end = release.data() + release.size();
    unsigned* const parts[] = {&version->major, &version->minor, &version->revision};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            // For "6.1" the third pass stops here: major and minor already hold 6 and 1, revision
            // keeps its 0.
            if (cursor == end || *cursor != '.')
                return false;
            ++cursor;
        }
        const auto [next, status] = std::from_chars(cursor, end, *parts[i]);
        if (status != std::errc())
            return false;
        cursor = next;
    }
    return true;
}
