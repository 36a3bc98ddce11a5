#include "tools/lab/LabAnalyticsDump.h"

#include "analytics/TelemetryGlobalVariableStorage.h"
#include "analytics/TelemetryUtil.h"
#include "platform/Defaults.h"
#include "platform/SystemVersion.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* yesNo(bool value) {
    return value ? "YES" : "NO";
}

std::string orNone(const std::optional<std::string>& text) {
    return text ? *text : "none";
}

std::string dateText(std::optional<TelemetryProtocolData::Date> date) {
    if (!date)
        return "none";
    const std::time_t seconds = static_cast<std::time_t>(TelemetryProtocolData::secondsSince1970(*date));
    std::tm utc{};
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

void printStorage(std::FILE* out) {
    const std::string folder = TelemetryUtil::filePathDirectory();
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code sizeError;
        const std::uintmax_t size = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
        files.emplace_back(entry.path().filename().string(), size);
    }
    std::sort(files.begin(), files.end());
    std::fprintf(out, "storage folder %s: %zu files\n", folder.c_str(), files.size());
    for (const auto& [name, size] : files)
        std::fprintf(out, "  %-60s %ju bytes\n", name.c_str(), size);
}

} // namespace

void printAnalytics(std::FILE* out) {
    printSettings(out);
    printIdentifiers(out);
    printDevice(out);
    printStorage(out);
}
