#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the game may ask about the machine: its model, memory, disk and network address, and a device type
// code with its name. On Linux the answers come from uname, sysinfo, /proc and statvfs of the home
// folder; a question the machine cannot answer gets nothing, with one log line.
class Hardware {
public:
    // Device type codes (platformType) and their names (platformString).
    enum PlatformType {
        UnknownPlatform = 0,
        iPhoneSimulator = 1,
        iPhoneSimulatoriPhone = 2,
        iPhoneSimulatoriPad = 3,
        iPhone1G = 4,
        iPhone3G = 5,
        iPhone3GS = 6,
        iPhone4 = 7,
        iPhone5 = 8,
        iPod1G = 9,
        iPod2G = 10,
        iPod3G = 11,
        iPod4G = 12,
        iPad1G = 13,
        iPad2G = 14,
        iPad3G = 15,
        AppleTV2G = 16,
        AppleTVUnknown = 17,
        iPhoneUnknown = 18,
        iPodUnknown = 19,
        iPadUnknown = 20,
        iFPGA = 21,
    };

    // A system control by name: "hw.machine" (the machine's architecture, as uname gives it), "hw.model"
    // (the processor's model), or a Linux name such as "kernel.ostype" read from /proc/sys.
    std::optional<std::string> getSysInfoByName(std::string_view name) const;
    std::optional<std::string> platform() const { return getSysInfoByName("hw.machine"); }
    std::optional<std::string> hwmodel() const { return getSysInfoByName("hw.model"); }

    // A hardware control by number: 15 processor frequency (Hz), 5 physical memory and 6 memory not held
    // by the kernel or other programs (bytes), 1 the largest socket buffer (bytes); 14, the bus
    // frequency, has no answer on Linux.
    std::optional<std::uint64_t> getSysInfo(unsigned typeSpecifier) const;
    std::optional<std::uint64_t> cpuFrequency() const { return getSysInfo(15); }
    std::optional<std::uint64_t> busFrequency() const { return getSysInfo(14); }
    std::optional<std::uint64_t> totalMemory() const { return getSysInfo(5); }
    std::optional<std::uint64_t> userMemory() const { return getSysInfo(6); }
    std::optional<std::uint64_t> maxSocketBufferSize() const { return getSysInfo(1); }

    // The size and the free size of the file system that holds the home folder, in bytes.
    std::optional<std::uint64_t> totalDiskSpace() const;
    std::optional<std::uint64_t> freeDiskSpace() const;

    int platformType() const;
    std::string platformString() const { return platformStringFor(platformType()); }
    // The link-level address of the first network interface that is not the loopback, "%02X:..." six
    // times; nothing when there is none.
    std::optional<std::string> macaddress() const;

    // The rules behind platformType: the machine name, and the main screen's width in points (a simulator
    // narrower than 768 points is a phone).
    static int platformTypeFor(std::string_view machine, float screenWidthPoints);
    static std::string platformStringFor(int type);
};
