#include "platform/core/ProcessClock.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// The process's start in seconds after boot: field 22 of /proc/self/stat, in clock ticks. The command name
// before it is in parentheses and may hold spaces, so the fields are counted from the last ')'.
bool startAfterBoot(double& seconds) {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file)
        return false;
    char buffer[1024];
    const std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[read] = '\0';
    const char* field = std::strrchr(buffer, ')');
    if (!field)
        return false;
    // After ')' come field 3 (state) onwards; field 22 is the 20th of them.
    unsigned long long ticks = 0;
    int index = 2;
    for (const char* p = field + 1; *p; ++p) {
        if (*p != ' ')
            continue;
        if (++index == 22) {
            if (std::sscanf(p + 1, "%llu", &ticks) != 1)
                return false;
            const long perSecond = ::sysconf(_SC_CLK_TCK);
            if (perSecond <= 0)
                return false;
            seconds = static_cast<double>(ticks) / static_cast<double>(perSecond);
            return true;
        }
    }
    return false;
}

} // namespace

double ProcessClock::secondsSinceStart() {
    static const auto firstCall = std::chrono::steady_clock::now();
    double start = 0;
    timespec now{};
    if (startAfterBoot(start) && ::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        const double uptime = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
        if (uptime >= start)
            return uptime - start;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - firstCall).count();
}

} // namespace platform
