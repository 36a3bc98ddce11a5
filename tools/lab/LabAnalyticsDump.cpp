/*
 * Prints a text report of the telemetry component: settings, identifiers, device facts, pending
 * uploads, sessions and the storage folder, or one decoded upload body when an ID was chosen. The
 * chosen ID lives in a function-local static that the command-line callback fills and
 * printAnalytics reads, so option parsing has to come before printing. Keyed archives go through
 * readArchive, which gives a null value when a file cannot be read; the index and current-session
 * output tell that apart from content of the wrong kind. Coders are registered before the archives
 * whose roots are cast to a class are decoded.
 */
#include "tools/lab/LabAnalyticsDump.h"

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryDataSenderIndex.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"
#include "app/shell/AppDelegate.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/SystemVersion.h"
#include "tools/lab/LabDump.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
    // Empty selects the full report; any other value names the single stored body to decode.
    std::string body;
};

// Returns one function-local static, built on first use, so the option callback and printAnalytics
// share the same object without depending on the initialization order of globals.
Options& options() {
    static Options chosen;
    return chosen;
}

// Returns by value, so a c_str() taken from the result inside a printf call stays valid until that
// whole call ends, and no longer.
std::string orNone(const std::optional<std::string>& text) {
    return text ? *text : "none";
}

// Formats a date in UTC, so the same stored file reads the same on machines in different time
// zones. An absent date becomes "none".
std::string dateText(std::optional<TelemetryProtocolData::Date> date) {
    if (!date)
        return "none";
    // The cast drops fractions of a second: 1.5 seconds after 1970 prints as 1970-01-01 00:00:01
    // UTC.
    const std::time_t seconds = static_cast<std::time_t>(TelemetryProtocolData::secondsSince1970(*date));
    std::tm utc{};
    // The "?" is what the reader sees when gmtime_r cannot convert the value. A date with a
    // four-digit year takes 23 characters plus the terminator, which fits in 32.
    char text[32] = "?";
    if (::gmtime_r(&seconds, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

void printSettings(std::FILE* out) {
    const RefPtr<TelemetryGlobalVariableStorage> settings = TelemetryGlobalVariableStorage::sharedInstance();
    std::fprintf(out, "settings:\n");
    std::fprintf(out, "  api key                     %s\n", orNone(settings->apiKey()).c_str());
    std::fprintf(out, "  app version                 %s\n", orNone(settings->appVersion()).c_str());
    std::fprintf(out, "  reports on close / pause    %s / %s\n",
                 yesNo(settings->sessionReportsOnCloseEnabled()),
                 yesNo(settings->sessionReportsOnPauseEnabled()));
    std::fprintf(out, "  background session          %s\n", yesNo(settings->backgroundSessionEnabled()));
    std::fprintf(out, "  crash reporting             %s\n", yesNo(settings->crashReportingEnabled()));
    std::fprintf(out, "  event logging               %s\n", yesNo(settings->eventLoggingEnabled()));
    std::fprintf(out, "  new session after           %d s paused\n",
                 settings->pauseSecondsBeforeStartingNewSession());
    std::fprintf(out, "  pause time                  %s\n", dateText(settings->pauseTime()).c_str());
    std::fprintf(out, "  user id / age / gender      %s / %d / %s\n", orNone(settings->userID()).c_str(),
                 settings->age(), orNone(settings->gender()).c_str());
    std::fprintf(out, "  launch options / origins    %zu / %zu\n", settings->launchOptions().size(),
                 settings->originSets().size());
    std::fprintf(out, "  log level                   %d\n", TelemetryUtil::logLevel());
}

void printIdentifiers(std::FILE* out) {
    // Asked before getIdentifierForVendor runs further down, because that call can make an
    // identifier; the note beside the vendor id has to describe the state found, not the state
    // after asking.
    const bool stored = platform::Defaults::standard().contains(TelemetryUtil::kIdentifierForVendorKey);
    const auto mac = TelemetryUtil::getMACUID();
    std::fprintf(out, "identifiers:\n");
    std::fprintf(out, "  advertising id              %s\n", orNone(TelemetryUtil::getTelemetryId()).c_str());
    std::fprintf(out, "  ad tracking                 %s\n", yesNo(TelemetryUtil::isAdTrackingEnabled()));
    std::fprintf(out, "  vendor id                   %s%s\n",
                 orNone(TelemetryUtil::getIdentifierForVendor()).c_str(),
                 stored ? "" : " (made now, kept only by the game: a report saves nothing)");
    std::fprintf(out, "  hardware-address id         %s\n",
                 mac ? TelemetryUtil::hashDataToHexString(*mac).c_str() : "none");
    std::fprintf(out, "  opted out                   %s\n", yesNo(TelemetryUtil::hasUserOptedOut()));
}

void printDevice(std::FILE* out) {
    const TelemetryUtil::Rect screen = TelemetryUtil::deviceScreenBounds();
    const TelemetryUtil::Battery battery = TelemetryUtil::readBattery("/sys/class/power_supply");
    // Kept in a variable so that the raw seconds and the formatted date on the boot line come from
    // the same reading.
    const long boot = TelemetryUtil::lastBootTime();
    std::fprintf(out, "device:\n");
    std::fprintf(out, "  system version              %s (%d)\n", platform::SystemVersion::kEmulated,
                 TelemetryUtil::getSystemVersionAsAnInteger());
    std::fprintf(out, "  platform                    %s\n", TelemetryUtil::devicePlatform().c_str());
    std::fprintf(out, "  tablet / retina             %s / %s\n", yesNo(TelemetryUtil::isIPad()),
                 yesNo(TelemetryUtil::isRetina()));
    std::fprintf(out, "  screen                      %.0f x %.0f points, %s\n", screen.width, screen.height,
                 TelemetryUtil::getCanvasOrientation().c_str());
    std::fprintf(out, "  language                    %s\n", TelemetryUtil::preferredLanguage().c_str());
    std::fprintf(out, "  battery                     %.0f %s\n", double(battery.level),
                 TelemetryUtil::describe(battery.state));
    std::fprintf(out, "  disk                        %llu bytes, %llu free\n",
                 static_cast<unsigned long long>(TelemetryUtil::getDiskSize()),
                 static_cast<unsigned long long>(TelemetryUtil::getFreeDiskspace()));
    std::fprintf(out, "  boot time                   %ld (%s)\n", boot,
                 dateText(TelemetryProtocolData::dateWithSecondsSince1970(double(boot))).c_str());
}

// A keyed archive's root read without touching the file (a damaged one stays as it is).
platform::PropertyValue readArchive(const std::string& path) {
    std::string bytes;
    // A file that cannot be read gives a default value, which callers see as null and report as
    // "none" or as an empty list.
    if (!platform::AtomicFile::read(path, bytes))
        return {};
    return platform::KeyedUnarchiver::unarchive(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Makes raw bytes fit for a terminal line: bytes 0x20 to 0x7E are kept, and each other one becomes
// \x and its hex digits. The bytes "a", 0x00, "b" therefore print as a, an escape for the zero,
// then b, where a plain %s would have stopped at the zero.
std::string printable(const TelemetryProtocolData::Data& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += byte >= 0x20 && byte < 0x7F ? std::string(1, char(byte))
                                            : "\\x" + TelemetryUtil::hashDataToHexString(std::span(&byte, 1));
    return text;
}

// The game's uploads: the endpoint, the blocks waiting under the game's key, and the service's cookies.
void printUploads(std::FILE* out) {
    const std::string key = AppDelegate::kTelemetryKey;
    // The index is grouped by this derived data key, not by the plain key; the cookies file
    // further down is named with the plain one.
    const std::string dataKey = TelemetryDataSender::dataKeyFor(key);
    const std::optional<std::string> url = TelemetryNetworkUtil::serverURL();
    std::fprintf(out, "uploads:\n");
    std::fprintf(out, "  endpoint                    %s\n", url ? url->c_str() : "none");
    TelemetryDataSenderIndex::registerForCoding();
    // Has to outlive index, which points at the object decoded into it.
    const platform::PropertyValue stored = readArchive(TelemetryDataSenderIndex::filePath());
    const auto* index = stored.objectAs<TelemetryDataSenderIndex>();
    // Three outcomes: the root is an index, the value is null because no archive was read, or
    // something was decoded that is not an index.
    std::fprintf(out, "  index                       %s\n",
                 index             ? "read"
                 : stored.isNull() ? "none"
                                   : "damaged (the sender starts afresh)");
    std::fprintf(out, "  accepted ever               %s\n", yesNo(index && index->sentReportSuccessfully()));
    // Without an index an empty list stands in, so the count prints as 0 and the loop below does
    // nothing.
    const TelemetryDataSenderIndex::Blocks blocks =
        index ? index->notSentBlocksForDataKey(dataKey) : TelemetryDataSenderIndex::Blocks{};
    std::fprintf(out, "  blocks of %-17s %zu\n", dataKey.c_str(), blocks.size());
    for (const auto& block : blocks)
        std::fprintf(out, "    %s  %d bytes  %s\n", block->identifier().c_str(), block->dataSize(),
                     dateText(block->creationDate()).c_str());
    // Lists held under other data keys get a count only, since the blocks under the current key
    // were already printed one by one.
    if (index)
        for (const auto& [other, list] : index->index())
            if (other != dataKey)
                std::fprintf(out, "  blocks of %-17s %zu (another key: dropped at the next start)\n",
                             other.c_str(), list.size());
    const std::string cookiesPath = TelemetryGlobalVariableStorage::persistentFilePath(
        TelemetryGlobalVariableStorage::kCookiesFileBase, key);
    // The result of readArchive is passed on without a check, so a missing file reaches
    // cookiesMapFrom as a null value.
    const TelemetryGlobalVariableStorage::CookiesMap cookies =
        TelemetryGlobalVariableStorage::cookiesMapFrom(readArchive(cookiesPath));
    std::fprintf(out, "  service cookies             %zu\n", cookies.size());
    // Names and values are raw bytes, hence the escaping of both before they reach %s.
    for (const auto& [name, value] : cookies)
        std::fprintf(out, "    %s = %s\n", printable(name).c_str(), printable(value).c_str());
}

// The sessions waiting for the next upload, and the one a run left in its file.
void printSessions(std::FILE* out) {
    const std::string key = AppDelegate::kTelemetryKey;
    const platform::PropertyValue saved = readArchive(
        TelemetryGlobalVariableStorage::persistentFilePath(TelemetrySession::kStoredFileBase, key));
    // Null when the root is not an array, which also covers a missing file; both print as 0 saved
    // sessions. The pointer refers into saved, so saved has to stay alive through the loop.
    const platform::PropertyValue::Array* records = saved.array();
    std::fprintf(out, "saved sessions:             %zu\n", records ? records->size() : 0);
    if (records)
        for (const platform::PropertyValue& record : *records) {
            const platform::PropertyValue::Data* bytes = record.data();
            // This text stands when the record holds no bytes at all, because readSession is then
            // not called and cannot supply its own reason.
            std::string why = "not a session record";
            const std::optional<TelemetryBodyReader::Session> session =
                bytes ? TelemetryBodyReader::readSession(*bytes, nullptr, &why) : std::nullopt;
            if (!session) {
                std::fprintf(out, "  unreadable: %s\n", why.c_str());
                // One bad record does not end the listing; the ones after it are still decoded.
                continue;
            }
            // The start is in milliseconds while the date helper takes seconds, hence the
            // division: 90500 becomes 90.5 and prints as 1970-01-01 00:01:30 UTC. Dividing as
            // double keeps the fraction until dateText drops it.
            std::fprintf(
                out, "  %s  length %lld ms  paused %lld ms  %zu events  %d errors\n",
                dateText(TelemetryProtocolData::dateWithSecondsSince1970(double(session->start) / 1000))
                    .c_str(),
                static_cast<long long>(session->length), static_cast<long long>(session->paused),
                session->events.size(), int(session->totalErrors));
        }
    // Needed only from here on: the saved sessions above are plain byte records read by
    // TelemetryBodyReader, while the current one is an archived object.
    TelemetrySession::registerCoders();
    const platform::PropertyValue current = readArchive(
        TelemetryGlobalVariableStorage::persistentFilePath(TelemetrySession::kCurrentFileBase, key));
    const TelemetrySession* running = current.objectAs<TelemetrySession>();
    // A null value means there was no archive to read; any other root that is not a session counts
    // as damaged.
    if (!running) {
        std::fprintf(out, "current session:            %s\n",
                     current.isNull() ? "none (the last run ended it)"
                                      : "damaged (dropped at the next start)");
        return;
    }
    std::fprintf(
        out, "current session:            started %s, %s, %zu events, %d errors (saved at the next start)\n",
        dateText(running->startTime()).c_str(), running->isPaused() ? "paused" : "running",
        running->eventLog().size(), int(running->totalErrorCount()));
    // Reached only with a decoded session, since the branch above has returned.
    for (const auto& error : running->errors())
        std::fprintf(out, "  %s\n", error->description().c_str());
}

// One stored upload body, decoded.
int printBody(std::FILE* out, const std::string& identifier) {
    const std::string path = TelemetryUtil::filePathDirectory() + "/" + identifier;
    std::string bytes;
    // The slash test comes first and short-circuits the read, so an identifier such as "a/b" is
    // never opened: only a name directly inside the storage folder is accepted.
    if (identifier.find('/') != std::string::npos || !platform::AtomicFile::read(path, bytes)) {
        std::fprintf(out, "no stored upload body %s in %s\n", identifier.c_str(),
                     TelemetryUtil::filePathDirectory().c_str());
        return 1;
    }
    std::string why;
    const auto body = TelemetryBodyReader::read(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why);
    if (!body) {
        std::fprintf(out, "%s is no upload body: %s\n", identifier.c_str(), why.c_str());
        return 1;
    }
    // fputs rather than fprintf, because decoded text may contain percent signs that must not be
    // taken as a format.
    std::fputs(TelemetryBodyReader::describe(*body).c_str(), out);
    return 0;
}

void printStorage(std::FILE* out) {
    const std::string folder = TelemetryUtil::filePathDirectory();
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::error_code error;
    // With the error_code overload a folder that cannot be opened yields an empty range instead of
    // an exception, and the report shows 0 files.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code sizeError;
        // Entries that are not regular files, such as subfolders, stay in the list with size 0. A
        // separate error_code keeps a failure on one entry apart from that of the folder.
        const std::uintmax_t size = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
        files.emplace_back(entry.path().filename().string(), size);
    }
    // Directory iteration has no defined order; sorting the pairs by name makes two reports
    // comparable line by line.
    std::sort(files.begin(), files.end());
    std::fprintf(out, "storage folder %s: %zu files\n", folder.c_str(), files.size());
    for (const auto& [name, size] : files)
        std::fprintf(out, "  %-60s %ju bytes\n", name.c_str(), size);
}

} // namespace

std::vector<platform::LaunchOptions::Extra> analyticsDumpOptions() {
    return {{"--body", "ID",
             "dump analytics: decode the stored upload body ID (a file of its storage folder)",
             [](const std::string& value, std::string&) {
                 // The value is stored as given and accepted; whether such a body exists is found
                 // out only when printBody looks for it. An empty value leaves the full report
                 // selected.
                 options().body = value;
                 return true;
             }}};
}

// A chosen body replaces the whole report instead of being added to it.
void printAnalytics(std::FILE* out) {
    if (!options().body.empty()) {
        printBody(out, options().body);
        return;
    }
    printSettings(out);
    printIdentifiers(out);
    printDevice(out);
    printUploads(out);
    printSessions(out);
    printStorage(out);
}
