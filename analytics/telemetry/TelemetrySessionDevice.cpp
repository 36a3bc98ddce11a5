/*
 * Fills a session's parameters with figures on memory, processor, disk, boot time and battery, and
 * tells whether tracked properties have changed since they were last recorded. The figures come
 * from the files under /proc and from TelemetryUtil, and getSessionParametersAtPhase turns them
 * into text in _sessionParams. The processor load is a difference between two readings held in
 * statics shared by the sessions, so a reading also begins the next interval. Change tracking
 * keeps salted digests in the persistent globals map, and asking about a property also records its
 * new value.
 */
#include "analytics/telemetry/TelemetrySession.h"

#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

using Settings = TelemetryGlobalVariableStorage;
namespace fs = std::filesystem;

namespace {

// The keys whose values are remembered between reports; for other keys
// updateIfTrackedAndChangedPropertyValue answers 0 and stores nothing.
constexpr const char* kTrackedKeys[] = {"device.locale",  "default.timezone", "device.os.version",
                                        "device.model.1", "boot.time",        "scr.height",
                                        "scr.width"};

// The pattern must fit the argument's exact type, because snprintf cannot check it: callers cast
// to unsigned long long for %llu and to double for %f. Text beyond 63 characters is cut.
std::string paramText(const char* pattern, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A failed read gives an empty text, so callers treat a file that cannot be read like one without
// content.
std::string procFileText(const std::string& path) {
    std::string text;
    return platform::AtomicFile::read(path, text) ? text : std::string();
}

// The user and system clock ticks of every thread of the process.
std::optional<std::uint64_t> processClockTicks() {
    std::uint64_t total = 0;
    std::error_code error;
    fs::directory_iterator tasks("/proc/self/task", error);
    if (error)
        return std::nullopt;
    // Each entry is one thread of the process, and a thread may end between the listing and the
    // read of its stat file.
    for (const fs::directory_entry& task : tasks) {
        const std::string stat = procFileText(task.path().string() + "/stat");
        // The command name may hold blanks and brackets: the fields count from the last ")".
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue; // the thread ended meanwhile
        std::string_view rest = std::string_view(stat).substr(close + 1);
        // Index 0 is the 3rd field of the stat line, since the first two end at the bracket; index
        // 11 is therefore the 14th. Fields that are missing or no number stay 0.
        std::uint64_t fields[13] = {};
        for (int i = 0; i < 13; ++i) {
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            const std::size_t end = rest.find(' ');
            const std::string_view field = rest.substr(0, end);
            if (i >= 11) // utime and stime, the 14th and 15th fields
                std::from_chars(field.data(), field.data() + field.size(), fields[i]);
            // The blank itself stays in front and is skipped at the start of the next round. At
            // the end of the text the rest becomes empty, and the remaining rounds read empty
            // fields.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
        }
        total += fields[11] + fields[12];
    }
    return total;
}

} // namespace

// --- Device figures and tracked properties ---

void TelemetrySession::getSessionParametersAtPhase(int phase) {
    // Any other phase leaves the parameters as they are.
    if (phase != PhaseStart && phase != PhaseEnd)
        return;
    // Keys with the suffix keep the start and end figures side by side; keys without it, such as
    // the disk sizes, are overwritten by the later phase.
    const std::string suffix = phase == PhaseStart ? ".start" : ".end";
    const MemoryFigures memory = memoryFigures();
    _sessionParams["memory.total"] =
        paramText("%llu", static_cast<unsigned long long>(memory.wired + memory.active + memory.inactive +
                                                          memory.free));
    _sessionParams["memory.used.wired" + suffix] =
        paramText("%llu", static_cast<unsigned long long>(memory.wired));
    _sessionParams["memory.used.active" + suffix] =
        paramText("%llu", static_cast<unsigned long long>(memory.active));
    _sessionParams["memory.used.inactive" + suffix] =
        paramText("%llu", static_cast<unsigned long long>(memory.inactive));
    // This reading moves the shared starting point, so the value at the end phase covers the time
    // since the previous reading by whichever session made it. A failed reading is recorded as -1.
    _sessionParams["cpu.load" + suffix] = paramText("%f", static_cast<double>(cpuLoadOfAllThreads()));
    _sessionParams["boot.time"] = paramText("%ld", TelemetryUtil::lastBootTime());
    const std::uint64_t disk = TelemetryUtil::getDiskSize();
    const std::uint64_t free = TelemetryUtil::getFreeDiskspace();
    _sessionParams["disk.size.total"] = paramText("%llu", static_cast<unsigned long long>(disk));
    // The two sizes come from separate calls, and either is 0 when its call fails; the comparison
    // keeps the unsigned subtraction from wrapping round to a huge number.
    _sessionParams["disk.size.used"] =
        paramText("%llu", static_cast<unsigned long long>(disk >= free ? disk - free : 0));
    _sessionParams["battery.remaining" + suffix] =
        paramText("%f", static_cast<double>(TelemetryUtil::getBatteryLevel()));
    _sessionParams["battery.charging" + suffix] =
        paramText("%d", TelemetryUtil::getBatteryState() == TelemetryUtil::BatteryCharging ? 1 : 0);
}

// Works on text handed in, apart from the reading of the file. A name that is missing gives 0, and
// a page size of 0 or less makes all the figures 0.
TelemetrySession::MemoryFigures TelemetrySession::memoryFiguresFrom(std::string_view meminfo, long pageSize) {
    MemoryFigures figures;
    const auto pages = [&](std::string_view name) -> std::uint64_t {
        // Each line is "Name:   1234 kB"; the name is matched whole, at a line's start.
        const std::string key = std::string(name) + ":";
        std::size_t at = 0;
        // Steps from line start to line start. The colon in the key keeps "Active" from matching a
        // line such as "Active(anon):".
        while (at < meminfo.size() && meminfo.compare(at, key.size(), key) != 0) {
            at = meminfo.find('\n', at);
            at = at == std::string_view::npos ? meminfo.size() : at + 1;
        }
        if (at >= meminfo.size())
            return 0;
        at += key.size();
        while (at < meminfo.size() && meminfo[at] == ' ')
            ++at;
        std::uint64_t kilobytes = 0;
        std::from_chars(meminfo.data() + at, meminfo.data() + meminfo.size(), kilobytes);
        // Division drops a part page: 1234 kB with pages of 4096 bytes is 308 pages, which the
        // caller's multiplication turns into 1261568 bytes.
        return pageSize > 0 ? kilobytes * 1024 / static_cast<std::uint64_t>(pageSize) : 0;
    };
    // Whole pages, as the counts were.
    const std::uint64_t size = pageSize > 0 ? static_cast<std::uint64_t>(pageSize) : 0;
    figures.wired = pages("Unevictable") * size;
    figures.active = pages("Active") * size;
    figures.inactive = pages("Inactive") * size;
    figures.free = pages("MemFree") * size;
    return figures;
}

TelemetrySession::MemoryFigures TelemetrySession::memoryFigures() {
    const std::string meminfo = procFileText("/proc/meminfo");
    // The failure is only logged; the empty text then yields figures of 0.
    if (meminfo.empty())
        TelemetryUtil::log("Failed to fetch vm statistics");
    return memoryFiguresFrom(meminfo, ::sysconf(_SC_PAGESIZE));
}

// Gives processor time used as a percentage of the time elapsed, summed over the threads, so
// several busy threads can exceed 100. With 150 more ticks at 100 ticks a second over 3 seconds,
// 1.5 / 3 gives 50.
float TelemetrySession::cpuLoadOfAllThreads() {
    // The load since the previous reading of any session; the first reading measures from the process's
    // start.
    static std::mutex mutex;
    static std::optional<std::pair<double, std::uint64_t>> previous;
    const std::optional<std::uint64_t> ticks = processClockTicks();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    // A failed reading returns before the previous one is replaced, so the next good reading
    // covers the whole gap.
    if (!ticks || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1.0f;
    const double seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    std::lock_guard lock(mutex);
    double since = 0;
    std::uint64_t before = 0;
    if (previous) {
        std::tie(since, before) = *previous;
    } else {
        // The process's start in seconds after boot, the 22nd field of its stat line.
        const std::string stat = procFileText("/proc/self/stat");
        const std::size_t close = stat.rfind(')');
        std::uint64_t start = 0;
        if (close != std::string::npos) {
            std::string_view rest = std::string_view(stat).substr(close + 2);
            // The text begins at the 3rd field, and the loop drops one field for each number from
            // 3 to 21, which leaves the 22nd in front.
            for (int field = 3; field < 22 && !rest.empty(); ++field)
                rest.remove_prefix(std::min(rest.size(), rest.find(' ') + 1));
            std::from_chars(rest.data(), rest.data() + rest.size(), start);
        }
        since = static_cast<double>(start) / static_cast<double>(ticksPerSecond);
    }
    // Stored before the checks below, so that even a reading that answers 0 becomes the start of
    // the next interval.
    previous = std::make_pair(seconds, *ticks);
    const double elapsed = seconds - since;
    if (elapsed <= 0)
        return 0.0f;
    // Threads that ended since take their ticks with them: the sum never goes below none.
    const double used =
        *ticks > before ? static_cast<double>(*ticks - before) / static_cast<double>(ticksPerSecond) : 0.0;
    return static_cast<float>(used / elapsed * 100.0);
}

// Answers 0 for an untracked key, 1 for a value that is new or changed, and 2 for one equal to the
// last recorded. A 1 also stores the value, so asking twice with the same value gives 1 and then
// 2; call it just once for each property written.
int TelemetrySession::updateIfTrackedAndChangedPropertyValue(const std::string& value,
                                                             const std::string& key) {
    if (std::find(std::begin(kTrackedKeys), std::end(kTrackedKeys), key) == std::end(kTrackedKeys))
        return 0;
    const std::string salt(TelemetryUtil::kFixedSalt.begin(), TelemetryUtil::kFixedSalt.end());
    // Key and value are stored only as salted digests. Changing the salt makes every stored key
    // unfindable, and each property would then count as changed once.
    const std::string keyDigest = TelemetryUtil::md5String(key + salt);
    const std::string valueDigest = TelemetryUtil::md5String(value + salt);
    int code = 1;
    // Comparing and storing happen within one edit of the map, and the code is set from inside it.
    Settings::sharedInstance()->editPersistentGlobalsMap([&](Settings::GlobalsMap& map) {
        const auto found = map.find(keyDigest);
        if (found != map.end() && found->second == valueDigest)
            code = 2;
        else
            map.insert_or_assign(keyDigest, valueDigest);
    });
    return code;
}
