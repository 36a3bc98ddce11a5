/*
 * Checks how a machine name and a screen width become a platform type and its display name, and
 * what the running Linux machine reports about itself. The table test uses the static functions,
 * so its results don't depend on the host. The second test reads real values and can therefore
 * check just their presence, their bounds and their form.
 */
#include "app/shell/Hardware.h"

#include "platform/core/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareTest, PlatformTypesAndNames) {
    struct Case {
        const char* machine;
        float width;
        int type;
        const char* name;
    };
    // Width matters for the PC machine names, which stand for a simulator: below 768 it is the
    // phone one, from 768 on the tablet one, so i386 at 767 gives type 2 and x86_64 at 768 gives
    // type 3. An unlisted model falls back to the unknown type of its family.
    const Case cases[] = {
        {"iFPGA", 320, 21, "iFPGA"},
        {"iPhone1,1", 320, 4, "iPhone 1G"},
        {"iPhone1,2", 320, 5, "iPhone 3G"},
        {"iPhone2,1", 320, 6, "iPhone 3GS"},
        {"iPhone3,3", 320, 7, "iPhone 4"},
        {"iPhone4,1", 320, 8, "iPhone 5"},
        {"iPod1,1", 320, 9, "iPod touch 1G"},
        {"iPod4,1", 320, 12, "iPod touch 4G"},
        {"iPad1,1", 768, 13, "iPad 1G"},
        {"iPad3,6", 768, 15, "iPad 3G"},
        {"AppleTV2,1", 320, 16, "Apple TV 2G"},
        {"iPhone9,9", 320, 18, "Unknown iPhone"},
        {"iPod7,1", 320, 19, "Unknown iPod"},
        {"iPad6,1", 768, 20, "Unknown iPad"},
        {"x86_64", 320, 2, "iPhone Simulator"},
        {"x86_64", 768, 3, "iPad Simulator"},
        {"i386", 767, 2, "iPhone Simulator"},
        {"i686", 1024, 3, "iPad Simulator"},
        {"aarch64", 320, 0, "Unknown iOS device"},
        {"", 320, 0, "Unknown iOS device"},
    };
    for (const Case& c : cases) {
        const int type = Hardware::platformTypeFor(c.machine, c.width);
        EXPECT_EQ(type, c.type) << c.machine;
        EXPECT_EQ(Hardware::platformStringFor(type), c.name) << c.machine;
    }
    // No row above yields types 1 and 17, so their names are looked up directly; 99 shows the
    // fallback for a number without a name.
    EXPECT_EQ(Hardware::platformStringFor(1), "iPhone Simulator");
    EXPECT_EQ(Hardware::platformStringFor(17), "Unknown Apple TV");
    EXPECT_EQ(Hardware::platformStringFor(99), "Unknown iOS device");
}

TEST(HardwareTest, ThisMachineAnswers) {
    const Hardware hardware;
    ASSERT_TRUE(hardware.platform());
    EXPECT_FALSE(hardware.platform()->empty());
    ASSERT_TRUE(hardware.totalMemory());
    EXPECT_GT(*hardware.totalMemory(), 0u);
    ASSERT_TRUE(hardware.totalDiskSpace() && hardware.freeDiskSpace());
    EXPECT_LE(*hardware.freeDiskSpace(), *hardware.totalDiskSpace());
    EXPECT_FALSE(hardware.busFrequency()) << "Linux does not tell the bus frequency";
    EXPECT_FALSE(hardware.getSysInfoByName("../../etc/passwd")) << "names stay inside /proc/sys";
    EXPECT_TRUE(hardware.getSysInfoByName("kernel.ostype"));

    // On a simulated tablet an x86-64 machine is the tablet simulator.
    if (*hardware.platform() == "x86_64") {
        // The platform type is taken from the current device profile at each call, so the same
        // object answers 3 and then 2 as the profile changes.
        platform::DeviceProfile::setCurrent(
            platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Tablet));
        EXPECT_EQ(hardware.platformType(), 3);
        platform::DeviceProfile::setCurrent(
            platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina));
        EXPECT_EQ(hardware.platformType(), 2);
    }
    // A machine may have no address to report. When it has one, six pairs of hex digits and five
    // separators make 17 characters.
    if (const auto address = hardware.macaddress()) {
        EXPECT_EQ(address->size(), 17u);
    }
}

} // namespace
