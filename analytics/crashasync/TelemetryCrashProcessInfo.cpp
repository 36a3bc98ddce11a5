/*
 * Reads facts about a process from the text files under /proc. A lookup by process number needs
 * the process's stat line: if that cannot be read or parsed, there is no result at all. The status
 * file and the boot time only refine the result, so a failure there still yields the name and both
 * process numbers. The parsers take plain text and touch no files, and the small helpers advance a
 * cursor through it field by field.
 */
#include "analytics/crashasync/TelemetryCrashProcessInfo.h"

#include "platform/core/AtomicFile.h"

#include <charconv>
#include <unistd.h>

namespace {

std::optional<std::string> readText(const std::string& path) {
    std::string text;
    return platform::AtomicFile::read(path, text) ? std::optional(std::move(text)) : std::nullopt;
}

// The whole text must be the number: "12a", an empty field or an out-of-range value fails. On
// "12a" the target has already been set to 12, so use it only on success.
template <typename T>
bool parseNumber(std::string_view text, T* value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return status == std::errc() && end == text.data() + text.size();
}

// The next field after `cursor` up to a space; empty at the end.
std::string_view nextField(std::string_view text, std::size_t& cursor) {
    while (cursor < text.size() && text[cursor] == ' ')
        ++cursor;
    const std::size_t start = cursor;
    while (cursor < text.size() && text[cursor] != ' ' && text[cursor] != '\n')
        ++cursor;
    return text.substr(start, cursor - start);
}

// The boot time in seconds since 1970, from /proc/stat's "btime" line.
std::optional<std::int64_t> bootTime() {
    const std::optional<std::string> stat = readText("/proc/stat");
    if (!stat)
        return std::nullopt;
    // The leading newline ties the match to the start of a line; the pattern is 7 characters long,
    // so the cursor lands just past its space.
    const std::size_t at = stat->find("\nbtime ");
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t cursor = at + 7;
    std::int64_t seconds = 0;
    return parseNumber(nextField(*stat, cursor), &seconds) ? std::optional(seconds) : std::nullopt;
}

} // namespace

std::optional<TelemetryCrashProcessInfo::StatLine>
TelemetryCrashProcessInfo::parseStat(std::string_view line) {
    // The command name may hold spaces and parentheses of its own: it runs to the last ")".
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(')');
    // For "7 (a b) S 1", open is 1 and close is 6, so the name is the 3 characters from index 3.
    // An empty "()" passes, with close equal to open + 2.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2)
        return std::nullopt;
    StatLine result;
    if (!parseNumber(line.substr(0, open), &result.pid) || result.pid <= 0)
        return std::nullopt;
    result.name = std::string(line.substr(open + 2, close - open - 2));
    // After the name: state (3), ppid (4), ... starttime (22).
    std::size_t cursor = close + 1;
    std::string_view field;
    for (int number = 3; number <= 22; ++number) {
        field = nextField(line, cursor);
        if (field.empty())
            return std::nullopt;
        if (number == 4 && !parseNumber(field, &result.parentProcessID))
            return std::nullopt;
    }
    // The loop ended on field 22, so `field` still holds the start time, in clock ticks after
    // boot.
    if (!parseNumber(field, &result.startTicks))
        return std::nullopt;
    return result;
}

std::optional<pid_t> TelemetryCrashProcessInfo::parseTracerPid(std::string_view status) {
    constexpr std::string_view kKey = "TracerPid:";
    std::size_t at = status.rfind(kKey, 0) == 0 ? 0 : status.find(std::string("\n") + std::string(kKey));
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t cursor = at + (at == 0 ? 0 : 1) + kKey.size();
    // nextField skips only spaces, so a tab left here would become part of the field and make the
    // number fail to parse.
    while (cursor < status.size() && status[cursor] == '\t')
        ++cursor;
    pid_t tracer = 0;
    return parseNumber(nextField(status, cursor), &tracer) ? std::optional(tracer) : std::nullopt;
}

std::optional<TelemetryCrashProcessInfo> TelemetryCrashProcessInfo::currentProcessInfo() {
    return initWithProcessID(getpid());
}

std::optional<TelemetryCrashProcessInfo> TelemetryCrashProcessInfo::initWithProcessID(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::optional<std::string> statText = readText(folder + "/stat");
    if (!statText)
        return std::nullopt;
    std::optional<StatLine> stat = parseStat(*statText);
    if (!stat)
        return std::nullopt;
    TelemetryCrashProcessInfo info;
    info._processID = stat->pid;
    info._processName = std::move(stat->name);
    info._parentProcessID = stat->parentProcessID;
    if (const std::optional<std::string> status = readText(folder + "/status"))
        info._traced = parseTracerPid(*status).value_or(0) != 0;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Whole seconds only: 12345 ticks at 100 per second add 123 to the boot time.
    if (const std::optional<std::int64_t> boot = bootTime(); boot && ticksPerSecond > 0)
        info._startTime =
            *boot + static_cast<std::int64_t>(stat->startTicks / static_cast<std::uint64_t>(ticksPerSecond));
    return info;
}
