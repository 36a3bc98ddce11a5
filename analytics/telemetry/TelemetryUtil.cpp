/*
 * Static helpers for the telemetry classes: logging, archives on disk, text and byte handling,
 * device and user identifiers, system figures, the opt-out flag, cookies and screen state. Most
 * calls read the system or a store afresh; the state held here is the log settings in atomics and
 * the debug counters under one recursive lock. Logging is gated by the log level, and reports of
 * caught exceptions need a second switch besides. Failures come back as an empty, zero or null
 * result and not as an exception, so callers have to check for those values.
 */
#include "analytics/telemetry/TelemetryUtil.h"

#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryKeychainWrapper.h"
#include "analytics/telemetry/TelemetryMalformedData.h"

#include "platform/core/ApplicationState.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BundleInfo.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/PlistCodec.h"
#include "platform/core/PlistFile.h"
#include "platform/core/SystemVersion.h"
#include "platform/core/Uuid.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <mutex>
#include <net/if_arp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <typeinfo>

namespace fs = std::filesystem;
using platform::PropertyValue;

namespace {

// Atomic because any thread may log while another changes the settings; neither value is covered
// by the lock below.
std::atomic<int> gLogLevel{TelemetryUtil::kDefaultLogLevel};
std::atomic<bool> gShowErrorInLog{false};

// The one lock of the class's state: the vendor identifier's creation, the opt-out flag and the counters.
std::recursive_mutex& utilLock() {
    // Created on first use, so it is ready even for code that runs while other statics are being
    // set up. Being recursive, it lets a method that holds it call another that takes it.
    static std::recursive_mutex lock;
    return lock;
}

// Reached only with utilLock held. The transparent comparison allows a lookup by string view
// without building a string.
std::map<std::string, int, std::less<>>& counters() {
    static std::map<std::string, int, std::less<>> table;
    return table;
}

// Lines longer than 1023 characters are cut. The caller starts the argument list and must end it
// afterwards.
void writeLine(platform::Log::Level level, const char* format, va_list args) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    platform::Log::write(level, line);
}

// Gives the first line without its line break, which is all the power supply files need; a missing
// or unreadable file gives an empty text.
std::string readSmallFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// Measures the file system that holds the documents folder. On failure it logs errno and returns
// false, and both callers then answer 0.
bool statvfsOfDocuments(struct statvfs& out) {
    const std::string folder = platform::Paths::documentsDir();
    if (::statvfs(folder.c_str(), &out) == 0)
        return true;
    TelemetryUtil::logError("Error Obtaining System Memory Info: Domain = %s, Code = %ld",
                            "NSPOSIXErrorDomain", static_cast<long>(errno));
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char above 127 can have.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// With no orientation given, the status bar decides; otherwise the text is compared with the
// wanted orientation's name, letter case aside.
bool orientationIs(std::optional<std::string_view> orientation, TelemetryUtil::Orientation wanted) {
    if (!orientation)
        return TelemetryUtil::statusBarOrientation() == wanted;
    const std::optional<std::string> name = TelemetryUtil::getOrientationStrFromInterfaceOrientation(wanted);
    return name && equalsIgnoringCase(*orientation, *name);
}

// Counters move only at the verbose log level. A location gets a counter of its own, so "open" at
// "menu" is kept as "open_location_menu", apart from plain "open".
void countBy(std::string_view name, const char* location, int step) {
    if (TelemetryUtil::logLevel() < TelemetryUtil::kVerboseLogLevel)
        return;
    std::string key(name);
    if (location)
        key += std::string("_location_") + location;
    std::lock_guard lock(utilLock());
    // A new key starts at 0, so a decrement without an earlier increment leaves a negative count.
    counters()[key] += step;
}

} // namespace

// --- Logging and errors ---

void TelemetryUtil::setLogLevel(int level) {
    gLogLevel = level;
}

int TelemetryUtil::logLevel() {
    return gLogLevel;
}

void TelemetryUtil::log(const char* format, ...) {
    // Checked before formatting, so a silent log costs little more than the arguments the caller
    // has built.
    if (logLevel() < kVerboseLogLevel)
        return;
    va_list args;
    va_start(args, format);
    writeLine(platform::Log::Level::Info, format, args);
    va_end(args);
}

// Depends on the verbose level just as log does; only the level passed on to the platform's log
// differs.
void TelemetryUtil::logError(const char* format, ...) {
    if (logLevel() < kVerboseLogLevel)
        return;
    va_list args;
    va_start(args, format);
    writeLine(platform::Log::Level::Error, format, args);
    va_end(args);
}

void TelemetryUtil::setShowErrorInLogEnabled(bool enabled) {
    gShowErrorInLog = enabled;
}

void TelemetryUtil::handleException(const std::exception& exception) {
    // Showing the exception takes this switch and the verbose level too, since the lines go
    // through log.
    if (!gShowErrorInLog)
        return;
    const std::string name = exceptionName(exception);
    log("Telemetry: Caught Exception in Telemetry Analytics Code");
    log("Telemetry: -----------------------------------------");
    log("Telemetry: Name:%s Reason:%s", name.c_str(), exception.what());
}

// Malformed data carries a name of its own; any other exception is named after its dynamic type,
// so a derived class shows as itself even through a base reference.
std::string TelemetryUtil::exceptionName(const std::exception& exception) {
    if (const auto* malformed = dynamic_cast<const TelemetryMalformedData*>(&exception))
        return malformed->name();
    return demangledTypeName(typeid(exception).name());
}

std::string TelemetryUtil::demangledTypeName(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into a string and then
    // released with free. If it fails, the mangled name is used, and free accepts the null
    // pointer.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

void TelemetryUtil::handleException(const std::error_code& error) {
    if (!gShowErrorInLog)
        return;
    log("Telemetry: Caught Error in Telemetry Analytics Code");
    log("Telemetry: -----------------------------------------");
    log("Telemetry: Code:%ld Domain:%s", static_cast<long>(error.value()), error.category().name());
    log("Telemetry: %s", error.message().c_str());
}

void TelemetryUtil::handleUnknownException() {
    if (!gShowErrorInLog)
        return;
    log("Telemetry: Caught Error in Telemetry Analytics Code");
    log("Telemetry: %s", "an exception of an unknown type");
}

// --- Files ---

PropertyValue TelemetryUtil::safeUnarchiveObjectWithFile(const std::string& path) {
    // Gives a null value whenever there is nothing usable to load. A missing file is normal and
    // passes silently, something other than a regular file is moved aside, and a damaged archive
    // is deleted so that it does not fail again at the next load.
    if (path.empty())
        return {};
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return {};
    if (!fs::is_regular_file(status)) {
        // Nothing could ever be saved in its place, and every later save would fail without a word: it is
        // kept aside, as a damaged save is.
        std::string why;
        const std::string aside = platform::PlistFile::moveAside(path, &why);
        if (aside.empty())
            platform::Log::error(
                "analytics archive %s is no file and cannot be moved aside (%s); nothing can "
                "be saved there",
                path.c_str(), why.c_str());
        else
            platform::Log::warning("analytics archive %s is no file; moved aside to %s", path.c_str(),
                                   aside.c_str());
        return {};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return {};
    std::string why;
    PropertyValue root;
    // No archive of ours comes near the property lists' size limit: a larger file is damage, and not read.
    bool unread = size > PropertyValue::kMaxPlistBytes;
    if (unread) {
        why = std::to_string(size) + " bytes, more than any archive holds";
    } else {
        std::string bytes;
        if (!platform::AtomicFile::read(path, bytes, &why, PropertyValue::kMaxPlistBytes)) {
            // Only a file over the size limit counts as damaged here. Any other read failure may
            // pass, so the file is left in place.
            if (errno != EFBIG)
                return {};
            unread = true; // grown since
        } else {
            root = platform::KeyedUnarchiver::unarchive(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why,
                "analytics archive " + path);
        }
    }
    // A null value without a reason is not damage, because an archive may hold null; it is
    // returned and the file stays.
    if (root.isNull() && !why.empty()) {
        fs::remove(path, error);
        // The unarchiver names a damaged archive it read; one refused unread is named here.
        if (unread)
            platform::Log::warning("analytics archive %s is damaged (%s); deleted unread", path.c_str(),
                                   why.c_str());
        handleException(std::runtime_error("cannot unarchive " + path + ": " + why));
        return {};
    }
    return root;
}

// The value is archived in memory first, so a value that cannot be archived never touches the
// existing file.
bool TelemetryUtil::archiveRootObject(const PropertyValue& value, const std::string& path) {
    std::string error;
    const std::optional<Data> archive = platform::KeyedArchiver::archive(value, &error);
    if (!archive || !platform::AtomicFile::write(path, *archive, &error)) {
        log("Telemetry: cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void TelemetryUtil::encodeDate(platform::KeyedArchiver& coder, std::string_view key,
                               std::optional<TelemetryProtocolData::Date> date) {
    // An absent date leaves the key out altogether, which decodeDate relies on to tell it from a
    // date of 0 seconds, the start of 1970.
    if (date)
        coder.encodeDouble(key, TelemetryProtocolData::secondsSince1970(*date));
}

std::optional<TelemetryProtocolData::Date> TelemetryUtil::decodeDate(platform::KeyedUnarchiver& coder,
                                                                     std::string_view key) {
    if (!coder.containsKey(key))
        return std::nullopt;
    return TelemetryProtocolData::dateWithSecondsSince1970(coder.decodeDouble(key));
}

// The folder is made on each call, so callers can use the path at once. A failure to create it is
// ignored, and the path is returned all the same.
std::string TelemetryUtil::filePathDirectory() {
    const std::string folder = platform::Paths::dataDir() + "/TelemetryFiles";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    addSkipBackupAttributeToItemAtURL(folder);
    return folder;
}

std::string TelemetryUtil::oldFilePathDirectoryUptilAgentVersion109() {
    return platform::Paths::dataDir() + "/TelemetryFilesUptilAgentVersion109";
}

// The path is not used and no attribute is set: the answer only tells whether the emulated system
// version is high enough.
bool TelemetryUtil::addSkipBackupAttributeToItemAtURL(const std::string&) {
    return getSystemVersionAsAnInteger() >= kSkipBackupFromVersion;
}

// --- Strings and bytes ---

std::string TelemetryUtil::encodeToPercentEscapeString(std::string_view text) {
    return platform::percentEncode(text);
}

// Turns each "%" and its two hex digits into one byte, so "%41" becomes "A"; a plus sign stays as
// it is. A broken escape or a result that is not UTF-8 gives no value at all, not a partial text.
std::optional<std::string> TelemetryUtil::decodeFromPercentEscapeString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: in "%4" the second would be at index 2 with a size
        // of 2, so it is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = platform::hexDigitValue(text[i + 1]);
        const int low = platform::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high << 4 | low));
        i += 2;
    }
    // Checked on the finished text, because one character can be spread over several escapes:
    // "%C3%A9" is valid only as a pair.
    if (!platform::PlistCodec::isValidUtf8(out))
        return std::nullopt;
    return out;
}

// Splits a URL at its first "?" into header and parameters. "x?a=1&b&c=2=3" gives the header "x"
// and the map a to "1", b to an empty text and c to "2". Escapes are not decoded, and a repeated
// key keeps its last value. Either output pointer may be null.
std::optional<TelemetryUtil::UrlParameters>
TelemetryUtil::createParamKeysDictFromUrlParams(std::string_view text, std::string* header,
                                                std::string* parameters) {
    const std::size_t question = text.find('?');
    // Without a question mark the whole text is the header, and the caller's parameters string is
    // left untouched.
    if (question == std::string_view::npos) {
        if (header)
            *header = std::string(text);
        return std::nullopt;
    }
    const std::string_view query = text.substr(question + 1);
    if (header)
        *header = std::string(text.substr(0, question));
    if (parameters)
        *parameters = std::string(query);
    UrlParameters result;
    std::size_t start = 0;
    while (true) {
        // A missing "&" is clamped to the end of the query, which makes the last piece ordinary
        // and ends the loop. An empty piece, as after a trailing "&", is stored under an empty
        // key.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece = query.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            result.insert_or_assign(std::string(piece), std::string());
        } else {
            const std::string_view rest = piece.substr(equals + 1);
            // The value stops at a second "=", and what follows it is dropped.
            result.insert_or_assign(std::string(piece.substr(0, equals)),
                                    std::string(rest.substr(0, rest.find('='))));
        }
        if (end == query.size())
            break;
        start = end + 1;
    }
    return result;
}

// Finds the first occurrence. An empty needle counts as not found, although std::search would
// report a match at the start; the default range stands for no match.
TelemetryUtil::Range TelemetryUtil::telemetryRangeOfData(Bytes needle, Bytes haystack) {
    if (needle.empty() || needle.size() > haystack.size())
        return {};
    const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    if (found == haystack.end())
        return {};
    return {static_cast<std::size_t>(found - haystack.begin()), needle.size()};
}

// This is the 32-bit FNV-1a hash: each byte is mixed in before the multiplication, and the product
// is meant to wrap. The cast keeps bytes above 127 from being sign-extended, so the result does
// not depend on whether char is signed.
std::uint32_t TelemetryUtil::stringHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char ch : text) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
    }
    return hash;
}

// Turns a value into text for logs and for the upload body, calling itself for nested values. An
// array of 1 and 2 reads "(1, 2)", and a dictionary with a and b reads "{a = 1; b = 2; }". Null
// and objects give an empty text.
std::string TelemetryUtil::describe(const PropertyValue& value) {
    switch (value.type()) {
    case PropertyValue::Type::String:
        return *value.string();
    case PropertyValue::Type::Bool:
    case PropertyValue::Type::Integer:
        return value.toString();
    case PropertyValue::Type::Real: {
        char text[32];
        // Writes the shortest digits that read back as the same number, whatever the locale; 32
        // characters are enough for any double.
        const auto result = std::to_chars(text, text + sizeof text, value.toDouble());
        return std::string(text, result.ptr);
    }
    // Appended piece by piece: GCC 12 wrongly warns about a literal added to a temporary string.
    case PropertyValue::Type::Data: {
        std::string text = "<";
        text += platform::Digest::hex(*value.data());
        return text += '>';
    }
    case PropertyValue::Type::Array: {
        std::string text = "(";
        for (const PropertyValue& item : *value.array()) {
            // A length above 1 means that something already follows the opening bracket, so a
            // separator is due.
            if (text.size() > 1)
                text += ", ";
            text += describe(item);
        }
        return text += ')';
    }
    case PropertyValue::Type::Dictionary: {
        std::string text = "{";
        for (const auto& [key, item] : *value.dictionary()) {
            text += key;
            text += " = ";
            text += describe(item);
            text += "; ";
        }
        return text += '}';
    }
    case PropertyValue::Type::Null:
    case PropertyValue::Type::Object:
        break;
    }
    return {};
}

// --- Identifiers ---

std::optional<std::string> TelemetryUtil::MACString() {
    // Reading the hardware address must be enabled in the settings; otherwise the interfaces are
    // not even listed.
    if (!TelemetryGlobalVariableStorage::sharedInstance()->macAddressEnabled())
        return std::nullopt;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::string text;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Only the link-level entry of the interface named "en0" is wanted; the same interface can
        // also appear with its IP addresses, and an entry may have no address at all.
        if (!entry->ifa_name || std::string_view(entry->ifa_name) != "en0" || !entry->ifa_addr ||
            entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_hatype != ARPHRD_ETHER)
            continue;
        // The address field of sockaddr_ll has room for 8 bytes, so a larger stated length is cut
        // there.
        for (int i = 0; i < link->sll_halen && i < 8; ++i) {
            // Room for a colon, two hex digits and the closing zero. The colon is left out before
            // the first byte, giving text such as "0A:1B:2C".
            char part[4];
            std::snprintf(part, sizeof part, i ? ":%02X" : "%02X", link->sll_addr[i]);
            text += part;
        }
        break;
    }
    ::freeifaddrs(list);
    if (text.empty())
        return std::nullopt;
    return text;
}

// The digest is taken over the address as text, capitals and colons included, so a change in how
// MACString formats it would change the identifier.
std::optional<platform::Digest::Sha1> TelemetryUtil::getMACUID() {
    if (getSystemVersionAsAnInteger() > kLastVersionWithMacIdentifier)
        return std::nullopt;
    const std::optional<std::string> mac = MACString();
    if (!mac)
        return std::nullopt;
    return platform::Digest::sha1(*mac);
}

// Returns the stored identifier, or creates and stores one on first use. The lock spans both
// steps, so two threads cannot each create a different one.
std::optional<std::string> TelemetryUtil::getIdentifierForVendor() {
    platform::Defaults& defaults = platform::Defaults::standard();
    std::lock_guard lock(utilLock());
    std::string identifier = defaults.stringForKey(kIdentifierForVendorKey);
    if (identifier.empty()) {
        identifier = generateCFUUID();
        // An identifier that could not be stored is not handed out, since the next call would
        // create another.
        if (!defaults.set(kIdentifierForVendorKey, identifier))
            return std::nullopt;
    }
    return identifier;
}

// Removes the entry from the keychain; the identifier that getIdentifierForVendor keeps in the
// defaults store is not affected.
void TelemetryUtil::cleanupStoredIdentifierForVendor() {
    if (RefPtr<TelemetryKeychainWrapper> keychain =
            TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName))
        keychain->removeObjectForKey(TelemetryKeychainWrapper::kDataKey);
}

std::string TelemetryUtil::generateCFUUID() {
    return platform::Uuid::generate();
}

std::string TelemetryUtil::generateCFUUIDBasedUID() {
    return "ID" + generateCFUUID();
}

// --- System and device ---

int TelemetryUtil::systemVersionAsInteger(std::string_view version) {
    // The weights are 10000, 100 and 1, so "6.1.3" becomes 60103 and "7" becomes 70000. Components
    // after the third are ignored, and one without leading digits counts as 0.
    int value = 0;
    int weight = 10000;
    std::size_t start = 0;
    // After the last component the start lies one past the size, which ends the loop.
    for (int component = 0; component < 3 && start <= version.size(); ++component) {
        const std::size_t end = std::min(version.find('.', start), version.size());
        // The leading digits of the component, as the platform's integer reading of a string takes them.
        int number = 0;
        for (std::size_t i = start;
             i < end && std::isdigit(static_cast<unsigned char>(version[i])) && number < 100000; ++i)
            number = number * 10 + (version[i] - '0');
        value += number * weight;
        weight /= 100;
        start = end + 1;
    }
    return value;
}

int TelemetryUtil::getSystemVersionAsAnInteger() {
    // Worked out once, on the first call, because the emulated version is fixed for the run.
    static const int version = systemVersionAsInteger(platform::SystemVersion::kEmulated);
    return version;
}

// Gives the machine name reported by the kernel, such as "x86_64", or an empty text if the call
// fails.
std::string TelemetryUtil::devicePlatform() {
    utsname system{};
    if (::uname(&system) != 0)
        return {};
    return system.machine;
}

bool TelemetryUtil::isIPad() {
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
}

bool TelemetryUtil::isRetina() {
    return platform::DeviceProfile::current().screenScale == 2.0f;
}

// Takes the first variable that names a real language and reduces it to a tag: "de_DE.UTF-8" gives
// "de-DE", and from the list "fr:en" only "fr" is used. If none does, the stored language list
// decides, and then "en".
std::string TelemetryUtil::preferredLanguage() {
    // The session's languages, as the C library reads them: LANGUAGE's list first, then the locale.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string language(value);
        language = language.substr(0, language.find(':'));
        language = language.substr(0, language.find_first_of(".@"));
        // "C" and "POSIX" name no language, so the next variable is tried.
        if (language.empty() || language == "C" || language == "POSIX")
            continue;
        std::replace(language.begin(), language.end(), '_', '-');
        return language;
    }
    const PropertyValue::Array languages = platform::Defaults::standard().arrayForKey("AppleLanguages");
    if (!languages.empty() && languages.front().string())
        return *languages.front().string();
    return "en";
}

// Describes the first battery by path order; without one the default Battery is returned. The
// folder is a parameter, so another tree of the same shape can be read.
TelemetryUtil::Battery TelemetryUtil::readBattery(const std::string& powerSupplyFolder) {
    std::error_code error;
    std::vector<fs::path> supplies;
    // A missing folder only sets the error code, and the loop then has nothing to visit.
    for (const fs::directory_entry& entry : fs::directory_iterator(powerSupplyFolder, error))
        supplies.push_back(entry.path());
    // Directory order is not fixed, and sorting makes a device with several batteries report the
    // same one each time.
    std::sort(supplies.begin(), supplies.end());
    for (const fs::path& supply : supplies) {
        // The folder also lists chargers and other supplies, which have no charge of their own to
        // report.
        if (readSmallFile(supply / "type") != "Battery")
            continue;
        Battery battery;
        const std::string capacity = readSmallFile(supply / "capacity");
        char* end = nullptr;
        const long percent = std::strtol(capacity.c_str(), &end, 10);
        // The whole text must be a number from 0 to 100. The empty check is needed because strtol
        // then stops at the closing zero, just as it does after a good number. Anything else keeps
        // the default level.
        if (!capacity.empty() && end && *end == '\0' && percent >= 0 && percent <= 100)
            battery.level = static_cast<float>(percent);
        const std::string status = readSmallFile(supply / "status");
        // A status not listed here leaves the battery's default state.
        if (status == "Charging")
            battery.state = BatteryCharging;
        else if (status == "Full")
            battery.state = BatteryFull;
        else if (status == "Discharging" || status == "Not charging")
            battery.state = BatteryUnplugged;
        return battery;
    }
    return {};
}

float TelemetryUtil::getBatteryLevel() {
    return readBattery("/sys/class/power_supply").level;
}

TelemetryUtil::BatteryState TelemetryUtil::getBatteryState() {
    return readBattery("/sys/class/power_supply").state;
}

const char* TelemetryUtil::describe(BatteryState state) {
    switch (state) {
    case BatteryUnplugged:
        return "unplugged";
    case BatteryCharging:
        return "charging";
    case BatteryFull:
        return "full";
    case BatteryUnknown:
        break;
    }
    return "unknown";
}

std::uint64_t TelemetryUtil::getFreeDiskspace() {
    struct statvfs fs {};
    // Uses the blocks open to ordinary users, not those reserved for root. Widening before the
    // multiplication keeps large disks from overflowing: 1000 blocks of 4096 bytes are 4096000.
    return statvfsOfDocuments(fs) ? std::uint64_t(fs.f_bavail) * fs.f_frsize : 0;
}

std::uint64_t TelemetryUtil::getDiskSize() {
    struct statvfs fs {};
    // Counts all blocks, reserved ones included, so the total less the free space is more than the
    // files alone take up.
    return statvfsOfDocuments(fs) ? std::uint64_t(fs.f_blocks) * fs.f_frsize : 0;
}

// Reads the line "btime" of /proc/stat, which holds the boot time in seconds since 1970; the 6
// skips the name and its blank. The answer is 0 when there is no such line.
long TelemetryUtil::lastBootTime() {
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line))
        if (line.starts_with("btime "))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    log("Failed to get last boot time");
    return 0;
}

// --- Opt-out ---

void TelemetryUtil::setTelemetryOptOut(bool optedOut) {
    std::lock_guard lock(utilLock());
    // The choice is kept in the keychain only. If no keychain can be had, nothing is stored and
    // the caller is not told.
    if (RefPtr<TelemetryKeychainWrapper> keychain =
            TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName))
        keychain->setObject(PropertyValue(optedOut), TelemetryKeychainWrapper::kUserOptOutKey);
}

bool TelemetryUtil::hasUserOptedOut() {
    std::lock_guard lock(utilLock());
    RefPtr<TelemetryKeychainWrapper> keychain =
        TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
    if (!keychain)
        return false;
    const PropertyValue stored = keychain->objectForKey(TelemetryKeychainWrapper::kUserOptOutKey);
    // Only a stored boolean true means opted out; a missing entry or one of another type counts as
    // not opted out, as does a missing keychain.
    return stored.type() == PropertyValue::Type::Bool && stored.toBool();
}

// --- Cookie map ---

bool TelemetryUtil::updateIfChangedCookieValue(Bytes value, Bytes key) {
    // An empty value removes the cookie and always reports a change, whether or not the key was
    // there. Otherwise a change is reported only when the map was altered.
    const Data keyData(key.begin(), key.end());
    return TelemetryGlobalVariableStorage::sharedInstance()->editPersistentCookiesMap(
        [&](TelemetryGlobalVariableStorage::CookiesMap& map) {
            if (value.empty()) {
                map.erase(keyData);
                return true;
            }
            const auto found = map.find(keyData);
            // An equal value is left alone, so callers can tell a repeated cookie from a new one.
            if (found != map.end() && std::ranges::equal(found->second, value))
                return false;
            // A full map refuses new keys but still takes new values for the keys it has.
            if (found == map.end() && map.size() >= kMaxCookies)
                return false;
            map.insert_or_assign(keyData, Data(value.begin(), value.end()));
            return true;
        });
}

// --- Debug counters ---

void TelemetryUtil::incrementCounter(std::string_view name) {
    countBy(name, nullptr, 1);
}

void TelemetryUtil::incrementCounter(std::string_view name, const char* location) {
    countBy(name, location, 1);
}

void TelemetryUtil::decrementCounter(std::string_view name) {
    countBy(name, nullptr, -1);
}

void TelemetryUtil::decrementCounter(std::string_view name, const char* location) {
    countBy(name, location, -1);
}

void TelemetryUtil::printCounters() {
    // Held for the whole listing, so the printed values belong to one moment.
    std::lock_guard lock(utilLock());
    log("=========== Printing All Counters [name, value] ===========");
    for (const auto& [name, value] : counters())
        log("[%-100s=> %5d]", name.c_str(), value);
    log("===========================================================");
}

// Returns a copy made under the lock, which the caller can read freely while counting goes on.
std::map<std::string, int, std::less<>> TelemetryUtil::allCounters() {
    std::lock_guard lock(utilLock());
    return counters();
}

// --- Screen and application state ---

std::optional<std::string> TelemetryUtil::getOrientationStrFromInterfaceOrientation(int orientation) {
    // These names are also what orientationIs compares a caller's text with, so changing one
    // changes which texts are recognised.
    switch (orientation) {
    case Portrait:
        return "portrait";
    case PortraitUpsideDown:
        return "portraitUpsideDown";
    case LandscapeRight:
        return "landscapeRight";
    case LandscapeLeft:
        return "landscapeLeft";
    default:
        return std::nullopt;
    }
}

bool TelemetryUtil::canvasInLandscapeRight(std::optional<std::string_view> orientation) {
    return orientationIs(orientation, LandscapeRight);
}

bool TelemetryUtil::canvasInLandscapeLeft(std::optional<std::string_view> orientation) {
    return orientationIs(orientation, LandscapeLeft);
}

bool TelemetryUtil::canvasInPortraitUpsideDown(std::optional<std::string_view> orientation) {
    return orientationIs(orientation, PortraitUpsideDown);
}

bool TelemetryUtil::canvasInLandscape(std::optional<std::string_view> orientation) {
    return canvasInLandscapeRight(orientation) || canvasInLandscapeLeft(orientation);
}

std::string TelemetryUtil::getCanvasOrientation() {
    if (canvasInLandscapeRight())
        return "landscapeRight";
    if (canvasInLandscapeLeft())
        return "landscapeLeft";
    if (canvasInPortraitUpsideDown())
        return "portraitUpsideDown";
    // Portrait is the answer whenever none of the other three applies, which includes an unknown
    // status bar orientation.
    return "portrait";
}

// The shorter side is always the width, so the result is in portrait whatever way the profile
// lists it: 1024 by 768 becomes 768 by 1024.
TelemetryUtil::Rect TelemetryUtil::deviceScreenBounds() {
    const platform::DeviceProfile& device = platform::DeviceProfile::current();
    const double a = device.widthPoints;
    const double b = device.heightPoints;
    return {0, 0, std::min(a, b), std::max(a, b)};
}

// Turns the portrait bounds to the orientation and adds 0.1 to the long side: 320 by 480 gives
// 480.1 by 320 in landscape and 320 by 480.1 otherwise.
TelemetryUtil::Rect TelemetryUtil::screenBounds(std::optional<std::string_view> orientation) {
    const Rect device = deviceScreenBounds();
    if (canvasInLandscape(orientation))
        return {0, 0, device.height + 0.1, device.width};
    return {0, 0, device.width, device.height + 0.1};
}

// A view counts as visible when the centre of its visible part lies in the key window. The right
// and bottom edges are outside: in a window from 0 to 320, a part 40 wide at 300 has its centre at
// 320 and fails.
bool TelemetryUtil::viewIsVisible(const View& view) {
    const Rect& window = view.keyWindowVisible;
    const double x = view.visibleInKeyWindow.x + view.visibleInKeyWindow.width / 2;
    const double y = view.visibleInKeyWindow.y + view.visibleInKeyWindow.height / 2;
    return view.inKeyWindow && !view.hidden && x >= window.x && x < window.x + window.width &&
           y >= window.y && y < window.y + window.height;
}

bool TelemetryUtil::theAppIsActive() {
    if (platform::ApplicationState::shared().state() == platform::ApplicationState::State::Active)
        return true;
    log("TelemetrySession: The App is not active");
    return false;
}

// Either of the two portrait forms is enough. An application that lists no orientations is taken
// to support portrait.
bool TelemetryUtil::isPortaitOrientationSupportedForWindow() {
    const std::vector<std::string> supported = platform::BundleInfo::main().supportedInterfaceOrientations();
    for (const std::string& orientation : supported)
        if (orientation == "UIInterfaceOrientationPortrait" ||
            orientation == "UIInterfaceOrientationPortraitUpsideDown")
            return true;
    return supported.empty();
}

// Decided when the code is compiled, so it names the architecture of the build, whereas
// devicePlatform asks the running kernel.
std::string TelemetryUtil::deviceArchitecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#elif defined(__arm__)
    return "arm";
#else
    return "unknown";
#endif
}

// Unlike preferredLanguage it keeps the underscore, so "de_DE.UTF-8" gives "de_DE".
std::string TelemetryUtil::localeIdentifier() {
    std::string name;
    for (const char* variable : {"LC_ALL", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            // The first variable that is set settles it: with LC_ALL at "C" the result is "en_US",
            // and LANG is not looked at.
            break;
        }
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US";
    return name;
}

// Looks for a zone name in TZ first, then in the target of the /etc/localtime link, and falls back
// to "GMT".
std::string TelemetryUtil::timeZoneName() {
    constexpr std::string_view kZoneFolder = "zoneinfo/";
    if (const char* tz = std::getenv("TZ"); tz && *tz) {
        std::string_view name(tz);
        // TZ may begin with a colon and may hold a full path: ":/usr/share/zoneinfo/Europe/Paris"
        // and "Europe/Paris" both give "Europe/Paris".
        if (name.front() == ':')
            name.remove_prefix(1);
        if (const std::size_t at = name.find(kZoneFolder); at != std::string_view::npos)
            name.remove_prefix(at + kZoneFolder.size());
        if (!name.empty())
            return std::string(name);
    }
    std::error_code error;
    // If the path is a plain file and not a link, the call sets the error code instead of
    // throwing, and the fallback below applies.
    const std::string target = fs::read_symlink("/etc/localtime", error).string();
    if (const std::size_t at = target.find(kZoneFolder); !error && at != std::string::npos)
        return target.substr(at + kZoneFolder.size());
    return "GMT";
}
