/*
 * Answers questions about the machine from Linux system calls and from text files under /proc and
 * /sys. The named and numbered lookups share the small readers at the top, which return an empty
 * optional when a source is missing or unreadable, and the lookups log once when they end with no
 * value. Disk sizes go through a helper that finds a file system to measure even when the home
 * folder does not exist. The device type is worked out from the machine name and the screen width
 * by a static function that depends on nothing else, and a second one turns the code into text.
 */
#include "app/shell/Hardware.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using platform::Log;

namespace {

// An unopenable or empty file gives nothing, but a file whose first line is blank gives an empty
// string; callers that want a number must still check that one was parsed.
std::optional<std::string> readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

// The value of the first "key : value" line of /proc/cpuinfo whose key is one of the names.
std::optional<std::string> cpuInfo(std::initializer_list<std::string_view> keys) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // File order decides, not the order of the names: the first line matching any key wins. "model
    // name\t: Foo" is cut at the colon and trimmed to the key "model name" and the value "Foo".
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            continue;
        std::string value = line.substr(colon + 1);
        // For a value of blanks alone the search returns npos and the erase empties the string, so
        // the loop goes on to a later matching line.
        value.erase(0, value.find_first_not_of(" \t"));
        if (!value.empty())
            return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> cpuFrequencyHz() {
    // The scaling driver's maximum (kHz) where there is one, else the current speed /proc reports (MHz).
    if (auto khz = readFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(khz->c_str(), &end, 10);
        // An end pointer still at the start means no digits were read. That case and a zero both
        // fall through to the /proc reading; otherwise 2400000 kHz becomes 2400000000 Hz.
        if (end != khz->c_str() && value > 0)
            return value * 1000;
    }
    if (auto mhz = cpuInfo({"cpu MHz", "clock"})) {
        char* end = nullptr;
        const double value = std::strtod(mhz->c_str(), &end);
        // strtod stops at the first character that is not part of the number, so a unit after it
        // does no harm. 1800.5 MHz gives 1800500000 Hz.
        if (end != mhz->c_str() && value > 0)
            return static_cast<std::uint64_t>(value * 1e6);
    }
    return std::nullopt;
}

// The file system of the home folder, or of its nearest existing parent when the folder is yet to be made.
bool homeFileSystem(struct statvfs& out) {
    const char* home = std::getenv("HOME");
    std::filesystem::path path = home && *home ? home : "/";
    // Climbs one folder per failure: for "/a/b/c" it tries that, then "/a/b", "/a" and "/". A path
    // with no relative part has nothing above it, which ends the loop and reports failure.
    while (statvfs(path.c_str(), &out) != 0) {
        if (!path.has_relative_path()) {
            Log::warning("Hardware: cannot measure the home folder's file system");
            return false;
        }
        path = path.parent_path();
    }
    return true;
}

// substr shortens the count to what is there, so a text shorter than the prefix compares unequal:
// "iP" does not start with "iPhone".
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::optional<std::string> Hardware::getSysInfoByName(std::string_view name) const {
    std::optional<std::string> value;
    if (name == "hw.machine") {
        utsname system{};
        if (uname(&system) == 0)
            value = system.machine;
    } else if (name == "hw.model") {
        value = cpuInfo({"model name", "Model", "Hardware", "cpu model"});
    } else if (!name.empty() && name.find('/') == std::string_view::npos &&
               name.find("..") == std::string_view::npos) {
        std::string path = "/proc/sys/" + std::string(name);
        // The 10 is the length of "/proc/sys/", so just the dots of the name turn into slashes:
        // "net.core.rmem_max" reads /proc/sys/net/core/rmem_max.
        std::replace(path.begin() + 10, path.end(), '.', '/');
        value = readFirstLine(path);
    }
    // The name is printed with an explicit length because a string_view need not end in a null
    // character.
    if (!value)
        Log::warning("Hardware: no system value named '%.*s'", static_cast<int>(name.size()), name.data());
    return value;
}

std::optional<std::uint64_t> Hardware::getSysInfo(unsigned typeSpecifier) const {
    std::optional<std::uint64_t> value;
    struct sysinfo memory {};
    switch (typeSpecifier) {
    case 15:
        value = cpuFrequencyHz();
        break;
    case 5:
        // sysinfo counts memory in units of mem_unit bytes. The cast comes before the
        // multiplication so the product is 64-bit even where unsigned long is 32: 2000000 units of
        // 4096 give 8192000000.
        if (sysinfo(&memory) == 0)
            value = static_cast<std::uint64_t>(memory.totalram) * memory.mem_unit;
        break;
    case 6:
        if (sysinfo(&memory) == 0)
            value = (static_cast<std::uint64_t>(memory.freeram) + memory.bufferram) * memory.mem_unit;
        break;
    case 1:
        if (auto line = readFirstLine("/proc/sys/net/core/rmem_max")) {
            char* end = nullptr;
            const unsigned long long bytes = std::strtoull(line->c_str(), &end, 10);
            // A limit of 0 is accepted here, unlike a frequency; only text without a number counts
            // as no answer.
            if (end != line->c_str())
                value = bytes;
        }
        break;
    default:
        break;
    }
    if (!value)
        Log::warning("Hardware: no hardware value %u on this machine", typeSpecifier);
    return value;
}

std::optional<std::uint64_t> Hardware::totalDiskSpace() const {
    struct statvfs fs {};
    if (!homeFileSystem(fs))
        return std::nullopt;
    // f_blocks is counted in fragments of f_frsize bytes, so 1000000 fragments of 4096 are
    // 4096000000 bytes.
    return static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
}

std::optional<std::uint64_t> Hardware::freeDiskSpace() const {
    struct statvfs fs {};
    if (!homeFileSystem(fs))
        return std::nullopt;
    // f_bavail counts the space open to ordinary users, leaving out blocks reserved for the
    // superuser, so it can be less than all the free blocks.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

int Hardware::platformType() const {
    const platform::DeviceProfile& device = platform::DeviceProfile::current();
    // The screen's width held upright: the shorter side of the landscape profile.
    const float width = static_cast<float>(std::min(device.widthPoints, device.heightPoints));
    return platformTypeFor(platform().value_or(""), width);
}

// Tries exact names first, then prefixes, then PC architectures. An ordinary 64-bit PC reports
// "x86_64" and so gets a simulator type.
int Hardware::platformTypeFor(std::string_view machine, float screenWidthPoints) {
    if (machine == "iFPGA")
        return iFPGA;
    if (machine == "iPhone1,1")
        return iPhone1G;
    if (machine == "iPhone1,2")
        return iPhone3G;
    struct Prefix {
        std::string_view text;
        int type;
    };
    // The order matters because the first match wins: the numbered entries stand before the bare
    // family names. "iPhone3,1" matches "iPhone3" and gives iPhone4, while "iPhone5,1" matches no
    // numbered entry and ends at "iPhone" as iPhoneUnknown.
    constexpr Prefix prefixes[] = {
        {"iPhone2", iPhone3GS}, {"iPhone3", iPhone4},  {"iPhone4", iPhone5},    {"iPod1", iPod1G},
        {"iPod2", iPod2G},      {"iPod3", iPod3G},     {"iPod4", iPod4G},       {"iPad1", iPad1G},
        {"iPad2", iPad2G},      {"iPad3", iPad3G},     {"AppleTV2", AppleTV2G}, {"iPhone", iPhoneUnknown},
        {"iPod", iPodUnknown},  {"iPad", iPadUnknown},
    };
    for (const Prefix& prefix : prefixes)
        if (startsWith(machine, prefix.text))
            return prefix.type;
    // "i686" ends in "86", but "x86_64" does not and needs its own test. A width of 767 gives the
    // phone type and 768 the pad type.
    if (machine.ends_with("86") || machine == "x86_64")
        return screenWidthPoints < 768 ? iPhoneSimulatoriPhone : iPhoneSimulatoriPad;
    return UnknownPlatform;
}

// Takes any int: UnknownPlatform and codes outside the enum share the default text. The two phone
// simulator codes also share one name, so the text cannot be turned back into a code.
std::string Hardware::platformStringFor(int type) {
    switch (type) {
    case iPhone1G:
        return "iPhone 1G";
    case iPhone3G:
        return "iPhone 3G";
    case iPhone3GS:
        return "iPhone 3GS";
    case iPhone4:
        return "iPhone 4";
    case iPhone5:
        return "iPhone 5";
    case iPod1G:
        return "iPod touch 1G";
    case iPod2G:
        return "iPod touch 2G";
    case iPod3G:
        return "iPod touch 3G";
    case iPod4G:
        return "iPod touch 4G";
    case iPad1G:
        return "iPad 1G";
    case iPad2G:
        return "iPad 2G";
    case iPad3G:
        return "iPad 3G";
    case AppleTV2G:
        return "Apple TV 2G";
    case iPhoneUnknown:
        return "Unknown iPhone";
    case iPodUnknown:
        return "Unknown iPod";
    case iPadUnknown:
        return "Unknown iPad";
    case AppleTVUnknown:
        return "Unknown Apple TV";
    case iFPGA:
        return "iFPGA";
    case iPhoneSimulator:
    case iPhoneSimulatoriPhone:
        return "iPhone Simulator";
    case iPhoneSimulatoriPad:
        return "iPad Simulator";
    default:
        return "Unknown iOS device";
    }
}

std::optional<std::string> Hardware::macaddress() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Log::warning("Error: sysctl, take 1");
        return std::nullopt;
    }
    std::optional<std::string> address;
    bool foundInterface = false;
    for (const ifaddrs* entry = list; entry && !address; entry = entry->ifa_next) {
        // getifaddrs may list an interface with no address, so the null test must come before the
        // family is read. AF_PACKET entries are the ones that carry a link-level address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        foundInterface = true;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // An interface whose address is not six bytes is passed over and the search goes on,
        // though it still counts as found for the log message below.
        if (link->sll_halen != 6)
            continue;
        const unsigned char* b = link->sll_addr;
        // Six pairs of digits and five colons make 17 characters, plus the terminating null.
        char text[18];
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        address = text;
    }
    // The text was copied into address, so the list can be released before returning; both
    // outcomes of the loop pass through here.
    freeifaddrs(list);
    if (!address)
        Log::warning("%s", foundInterface ? "Error: sysctl, take 2" : "Error: if_nametoindex error");
    return address;
}
