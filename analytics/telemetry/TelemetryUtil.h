#pragma once

#include "analytics/telemetry/TelemetryProtocolData.h"

#include "platform/core/Crc32.h"
#include "platform/core/Digest.h"
#include "platform/core/PropertyValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

// The analytics component's helpers, class operations only: the log gate, exception reports, safe
// unarchiving, the system version and the storage folder, percent escaping, the CRC-32 that closes every
// upload body, digests, the device's identifiers and facts, the user's opt-out, the cookie map's update
// rule, the fixed salt, debug counters and the screen queries of the upload.
//
// The component is silent by default: every log line goes out only at log level 2 or more.
class TelemetryUtil {
public:
    using Bytes = std::span<const std::uint8_t>;
    using Data = platform::PropertyValue::Data;

    TelemetryUtil() = delete;

    // --- Logging and errors ---
    static constexpr int kDefaultLogLevel = 1;
    static constexpr int kVerboseLogLevel = 2;
    static void setLogLevel(int level);
    static int logLevel();
    // A line of the component's log, written (at the platform's info or error level) only at log level 2 or
    // more.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Whether `handleException` reports anything; off by default.
    static void setShowErrorInLogEnabled(bool enabled);
    static void handleException(const std::exception& exception);
    // An error object: its code, its category as the domain, and its message.
    static void handleException(const std::error_code& error);
    // The name an exception is reported under: the wire format's own by the name it carries ("Malformed
    // data"), any other by its type.
    static std::string exceptionName(const std::exception& exception);
    // A type's name as written in the source ("std::out_of_range"), from its mangled form.
    static std::string demangledTypeName(const char* mangled);
    // Where a caller caught something that is no std::exception.
    static void handleUnknownException();
    // Marks operations that must run on the analytics queue; it checks nothing.
    static void assertThreadIsNotMain() {}

    // --- Files ---
    // The root of the keyed archive at the path; null for an empty path, a missing or unreadable file, or
    // a damaged archive, which is deleted (and reported through `handleException`) so that it cannot fail
    // again; one larger than any archive is deleted unread, with a warning naming it. Whatever else stands
    // at the path (a folder) is moved aside with a warning naming it, so that the archive can be written
    // again.
    static platform::PropertyValue safeUnarchiveObjectWithFile(const std::string& path);
    // Writes a keyed archive of the value over the file, atomically; false (logged) when it cannot.
    static bool archiveRootObject(const platform::PropertyValue& value, const std::string& path);
    // A date in an archived record: seconds since 1970 as a double, absent for no date.
    static void encodeDate(platform::KeyedArchiver& coder, std::string_view key,
                           std::optional<TelemetryProtocolData::Date> date);
    static std::optional<TelemetryProtocolData::Date> decodeDate(platform::KeyedUnarchiver& coder,
                                                                 std::string_view key);
    // The data folder's "TelemetryFiles", created when missing: every file of the component lives in it.
    static std::string filePathDirectory();
    // The folder of earlier agent versions. None existed on this platform, so it names a folder that is
    // never made, and nothing is ever moved out of it.
    static std::string oldFilePathDirectoryUptilAgentVersion109();
    // Linux has no backup exclusion to set: YES, and the file is left untouched.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    // --- Strings and bytes ---
    // Every byte of the UTF-8 text but letters, digits and "-_.~" as "%XX" (upper-case hex).
    static std::string encodeToPercentEscapeString(std::string_view text);
    // Every "%XX" replaced by its byte; none when an escape is malformed or the result is not UTF-8.
    static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);
    static const platform::Crc32::Table& generateChecksumTable() { return platform::Crc32::kTable; }
    static std::uint32_t dataChecksum(Bytes bytes) { return platform::Crc32::checksum(bytes); }
    // Splits "header?a=1&b=2" at its first "?": the header and the parameter string go to the places
    // given, and each "&"-separated piece maps the text before its first "=" to the text up to the next
    // one ("" for a piece without "="; a later key replaces an earlier one). Without a "?" the whole text
    // is the header and there is no map.
    using UrlParameters = std::map<std::string, std::string, std::less<>>;
    static std::optional<UrlParameters>
    createParamKeysDictFromUrlParams(std::string_view text, std::string* header, std::string* parameters);
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    // The first occurrence of the needle in the haystack; (0, 0) for an empty needle, one longer than the
    // haystack, or none found.
    static Range telemetryRangeOfData(Bytes needle, Bytes haystack);
    static platform::Digest::Sha1 hashData(Bytes bytes) { return platform::Digest::sha1(bytes); }
    static std::string hashDataToHexString(Bytes bytes) { return platform::Digest::hex(bytes); }
    static std::string md5String(std::string_view text) { return platform::Digest::md5Hex(text); }
    // The platform's word-sized integers as the 32-bit ones of the records, kept modulo 2^32.
    static std::uint32_t uint32FromNSUInteger(std::size_t value) { return static_cast<std::uint32_t>(value); }
    static std::int32_t int32FromNSInteger(std::ptrdiff_t value) { return static_cast<std::int32_t>(value); }
    // The one 32-bit hash of an API key (FNV-1a of its bytes) in every file and data key of the component:
    // printed signed in file names, unsigned in the upload blocks' key.
    static std::uint32_t stringHash(std::string_view text);
    // A value as text, the way records carry parameters: a string as it is, a number in decimal (a real
    // in the shortest form that reads back the same, a boolean as 1 or 0), a list as "(a, b)", a
    // dictionary as "{k = v; }", data as "<0a1b>", anything else as "".
    static std::string describe(const platform::PropertyValue& value);

    // --- Identifiers ---
    // The hardware address of "en0" as "AA:BB:...", when the settings allow it and such an interface
    // exists (on Linux one named so rarely does); none otherwise.
    static std::optional<std::string> MACString();
    // The SHA-1 of the MAC string; never formed on a system above 69999, which is every system here.
    static std::optional<platform::Digest::Sha1> getMACUID();
    // A random UUID made once per install and kept in the defaults store under kIdentifierForVendorKey.
    static constexpr const char* kIdentifierForVendorKey = "TelemetryIdentifierForVendor";
    static std::optional<std::string> getIdentifierForVendor();
    // Removes the keychain item that older agents kept the vendor identifier in.
    static void cleanupStoredIdentifierForVendor();
    static std::string generateCFUUID();
    static std::string generateCFUUIDBasedUID(); // "ID" + a UUID
    // No advertising service exists here: no identifier; and tracking reads as enabled, as it does wherever
    // the platform offers no such service.
    static std::optional<std::string> getTelemetryId() { return std::nullopt; }
    static bool isAdTrackingEnabled() { return true; }

    // --- System and device ---
    // "c0.c1.c2" as c0 * 10000 + c1 * 100 + c2 (further components ignored, missing ones 0).
    static int systemVersionAsInteger(std::string_view version);
    // The emulated system's (platform::SystemVersion::kEmulated), 70000.
    static int getSystemVersionAsAnInteger();
    static constexpr int kSkipBackupFromVersion = 50001;
    static constexpr int kLastVersionWithMacIdentifier = 69999;
    // The machine's architecture, as uname gives it.
    static std::string devicePlatform();
    // The architecture this program was built for ("x86_64", "aarch64").
    static std::string deviceArchitecture();
    // The locale's identifier ("en_US", from LC_ALL or LANG; the C locale reads as "en_US") and the local
    // time zone's name ("Europe/Berlin", from TZ or /etc/localtime; "GMT" when neither names one).
    static std::string localeIdentifier();
    static std::string timeZoneName();
    static bool isIPad();
    static bool isRetina();
    static std::string preferredLanguage();
    enum BatteryState { BatteryUnknown = 0, BatteryUnplugged = 1, BatteryCharging = 2, BatteryFull = 3 };
    struct Battery {
        float level = -100; // percent; -100 (the unknown level -1, times 100) when unknown
        BatteryState state = BatteryUnknown;
    };
    // The first battery among the power supplies of the folder (/sys/class/power_supply); unknown without.
    static Battery readBattery(const std::string& powerSupplyFolder);
    static float getBatteryLevel();
    static BatteryState getBatteryState();
    // The documents folder's file system, in bytes; 0 (logged) when it cannot be read.
    static std::uint64_t getFreeDiskspace();
    static std::uint64_t getDiskSize();
    // Seconds since 1970 of the last boot; 0 (logged) when unknown.
    static long lastBootTime();
    static const char* describe(BatteryState state);

    // --- Opt-out, kept in the keychain ---
    static void setTelemetryOptOut(bool optedOut);
    static bool hasUserOptedOut();

    // --- The persistent cookie map's update rule ---
    static constexpr std::size_t kMaxCookies = 1000;
    // An empty value removes the key (a change, even when it was absent); an equal value is no change; a
    // new key is dropped once the map holds kMaxCookies entries; anything else is stored. YES on a change.
    static bool updateIfChangedCookieValue(Bytes value, Bytes key);

    // --- The salt appended to tracked device properties before they are hashed ---
    static constexpr std::array<std::uint8_t, 15> kFixedSalt = {
        0x57, 0x6b, 0x4c, 0x21, 0x9e, 0x03, 0xd4, 0x7a, 0x38, 0xc5, 0x11, 0xbf, 0x62, 0xe9, 0x0d};
    static Data getFixedSalt() { return Data(kFixedSalt.begin(), kFixedSalt.end()); }

    // --- Debug counters, kept only at log level 2 or more ---
    static void incrementCounter(std::string_view name);
    static void incrementCounter(std::string_view name, const char* location);
    static void decrementCounter(std::string_view name);
    static void decrementCounter(std::string_view name, const char* location);
    static void printCounters();
    static std::map<std::string, int, std::less<>> allCounters();

    // --- Screen and application state ---
    enum Orientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
    static std::optional<std::string> getOrientationStrFromInterfaceOrientation(int orientation);
    // The game is played in landscape: the status bar stands landscape-right. An orientation string, when
    // given, is asked instead (case-insensitively).
    static Orientation statusBarOrientation() { return LandscapeRight; }
    static bool canvasInLandscapeRight(std::optional<std::string_view> orientation = std::nullopt);
    static bool canvasInLandscapeLeft(std::optional<std::string_view> orientation = std::nullopt);
    static bool canvasInPortraitUpsideDown(std::optional<std::string_view> orientation = std::nullopt);
    static bool canvasInLandscape(std::optional<std::string_view> orientation = std::nullopt);
    static std::string getCanvasOrientation();
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    // (0, 0, shorter side, longer side) of the device's screen in points.
    static Rect deviceScreenBounds();
    // The same with 0.1 added to the longer side, turned to landscape when the canvas is.
    static Rect screenBounds(std::optional<std::string_view> orientation = std::nullopt);
    // What is known of a view on screen: whether its window is the key window, whether it is hidden, its
    // visible rectangle converted to the key window, and the key window's visible rectangle.
    struct View {
        bool inKeyWindow = false;
        bool hidden = false;
        Rect visibleInKeyWindow;
        Rect keyWindowVisible;
    };
    // In the key window, not hidden, and the centre of its visible rectangle inside the key window's (the
    // lower edges included, the upper ones not).
    static bool viewIsVisible(const View& view);
    static bool theAppIsActive();
    static bool isPortaitOrientationSupportedForWindow();
    // No alert window exists here.
    static bool isKeyWindowAlertView() { return false; }
};
