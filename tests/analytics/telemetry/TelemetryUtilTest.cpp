/*
 * Checks the static helpers of TelemetryUtil in small groups: logging and counters, version and
 * URL parsing, checksums and hashes, the cookie map, archives, identifiers and opt-out, battery,
 * view visibility and screen geometry. Checksums are compared with zlib as an independent
 * implementation, while archives and power supplies are built in temporary directories. The log
 * level, counters, global storage, keychain and device profile belong to the whole process. Tests
 * that change them put them back or measure from a value read beforehand; a new test has to do the
 * same, or later ones see its leftovers.
 */
#include "analytics/telemetry/TelemetryUtil.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryKeychainWrapper.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/CompilerWarnings.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedArchiver.h"

#include "PrivateHome.h"
#include "TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <zlib.h>

namespace {

using Data = TelemetryUtil::Data;

Data textBytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

TEST(TelemetryUtilTest, TheComponentIsSilentBelowLogLevelTwo) {
    ASSERT_EQ(TelemetryUtil::logLevel(), TelemetryUtil::kDefaultLogLevel);
    // Runs the same five calls each time, so a difference in the output comes from the level and
    // the switch alone.
    const auto logged = [] {
        testing::internal::CaptureStderr();
        TelemetryUtil::log("Telemetry: plain %d", 1);
        TelemetryUtil::logError("Telemetry: failure %d", 2);
        TelemetryUtil::handleException(std::runtime_error("why"));
        TelemetryUtil::handleException(std::make_error_code(std::errc::no_space_on_device));
        TelemetryUtil::incrementCounter("sent");
        return testing::internal::GetCapturedStderr();
    };
    // The counters are the process's: another test run at a higher level may have counted before.
    const auto before = TelemetryUtil::allCounters();
    const int sentBefore = before.contains("sent") ? before.at("sent") : 0;
    EXPECT_EQ(logged(), "");
    EXPECT_EQ(TelemetryUtil::allCounters(), before);

    TelemetryUtil::setLogLevel(2);
    std::string text = logged();
    EXPECT_NE(text.find("Telemetry: plain 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Telemetry: failure 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("Caught Exception"), std::string::npos) << text; // exceptions need their own switch
    TelemetryUtil::setShowErrorInLogEnabled(true);
    text = logged();
    EXPECT_NE(text.find("Telemetry: Name:std::runtime_error Reason:why"), std::string::npos) << text;
    // An error object: the heading, the dashed line, its code and domain, then what it says.
    const std::string error = "Telemetry: Caught Error in Telemetry Analytics Code\n";
    // The thrown exception is handled ahead of the error object, so the dashed line and the code
    // are looked for from this heading on.
    const std::size_t heading = text.find(error);
    ASSERT_NE(heading, std::string::npos) << text;
    const std::size_t code =
        text.find("Telemetry: Code:" + std::to_string(ENOSPC) + " Domain:generic\n", heading);
    EXPECT_NE(text.find("Telemetry: -----------------------------------------\n", heading),
              std::string::npos);
    EXPECT_NE(code, std::string::npos) << text;
    EXPECT_NE(text.find("Telemetry: " + std::make_error_code(std::errc::no_space_on_device).message(), code),
              std::string::npos)
        << text;
    // Of the three runs of logged(), the first, at the default level, did not count, and the two
    // at level 2 added one each.
    EXPECT_EQ(TelemetryUtil::allCounters().at("sent"), sentBefore + 2);
    TelemetryUtil::setShowErrorInLogEnabled(false);
    TelemetryUtil::setLogLevel(TelemetryUtil::kDefaultLogLevel);
}

TEST(TelemetryUtilTest, SystemVersionsReadAsIntegersAndTheEmulatedOneFormsNoHardwareIdentifier) {
    const std::pair<const char*, int> cases[] = {
        {"5", 50000},     {"5.0.1", 50001},     {"7.0", 70000}, {"5.1", 50100},
        {"6.1.3", 60103}, {"10.2.1.9", 100201}, {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TelemetryUtil::systemVersionAsInteger(text), value) << text;
    EXPECT_EQ(TelemetryUtil::getSystemVersionAsAnInteger(), 70000);
    // A kernel-derived 6.1 would have allowed it; the emulated 7.0 never does, whatever the settings say.
    ASSERT_TRUE(TelemetryGlobalVariableStorage::sharedInstance()->macAddressEnabled());
    EXPECT_FALSE(TelemetryUtil::getMACUID());
}

TEST(TelemetryUtilTest, ChecksumIsZlibsCrc32) {
    EXPECT_EQ(TelemetryUtil::dataChecksum({}), 0u);
    // Fixed results pin the algorithm down without zlib; the nine digits are the customary check
    // input for CRC-32.
    EXPECT_EQ(TelemetryUtil::dataChecksum(textBytes("abc")), 0x352441C2u);
    EXPECT_EQ(TelemetryUtil::dataChecksum(textBytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(TelemetryUtil::generateChecksumTable()[1], 0x77073096u);

    // Every length up to a few blocks of eight, at every alignment, and one large buffer.
    std::mt19937 random(7);
    Data buffer(1 << 20);
    for (std::uint8_t& byte : buffer)
        byte = static_cast<std::uint8_t>(random());
    for (std::size_t offset = 0; offset < 8; ++offset)
        for (std::size_t length = 0; length < 40; ++length) {
            const std::span<const std::uint8_t> part(buffer.data() + offset, length);
            ASSERT_EQ(TelemetryUtil::dataChecksum(part), ::crc32(0, part.data(), static_cast<uInt>(length)))
                << offset << "+" << length;
        }
    EXPECT_EQ(TelemetryUtil::dataChecksum(buffer),
              ::crc32(0, buffer.data(), static_cast<uInt>(buffer.size())));
}

TEST(TelemetryUtilTest, ChangingAnyByteChangesTheChecksum) {
    Data body = textBytes("a body of an upload, closed by its checksum");
    const std::uint32_t original = TelemetryUtil::dataChecksum(body);
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Flips the lowest bit; the same operation below restores the byte, so each round differs
        // from the original in a single bit. CRC-32 detects any single-bit change, so this cannot
        // fail by chance.
        body[i] ^= 0x01;
        EXPECT_NE(TelemetryUtil::dataChecksum(body), original) << i;
        body[i] ^= 0x01;
    }
}

TEST(TelemetryUtilTest, ChecksumsAgreeAcrossThreads) {
    std::vector<std::thread> threads;
    // The worker threads only count mismatches; the one expectation runs after the joins, when no
    // thread writes any more. The counter is atomic because eight threads may raise it at once.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (TelemetryUtil::dataChecksum(textBytes("123456789")) != 0xCBF43926u ||
                    TelemetryUtil::getFixedSalt().size() != 15)
                    ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(TelemetryUtilTest, UrlParametersSplitAtTheFirstQuestionMark) {
    std::string header, parameters;
    const auto map =
        TelemetryUtil::createParamKeysDictFromUrlParams("/aas.do?a=1&b&&c=3=4", &header, &parameters);
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (TelemetryUtil::UrlParameters{{"a", "1"}, {"b", ""}, {"", ""}, {"c", "3"}}));
    EXPECT_EQ(header, "/aas.do");
    EXPECT_EQ(parameters, "a=1&b&&c=3=4");

    // Cleared to show that the header is written even when no map comes back: without a question
    // mark the whole input is the header and there are no parameters.
    header.clear();
    EXPECT_FALSE(TelemetryUtil::createParamKeysDictFromUrlParams("a=1&b=2", &header, nullptr));
    EXPECT_EQ(header, "a=1&b=2");
    // A later key replaces an earlier one; no place given is fine.
    EXPECT_EQ(*TelemetryUtil::createParamKeysDictFromUrlParams("?k=1&k=2", nullptr, nullptr),
              (TelemetryUtil::UrlParameters{{"k", "2"}}));
}

TEST(TelemetryUtilTest, PercentEscapingRoundTripsEveryReservedCharacter) {
    const std::string text = "!*'();:@&=+$,/?%#[] \xC3\xBC";
    const std::string escaped = TelemetryUtil::encodeToPercentEscapeString(text);
    EXPECT_EQ(escaped, "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%C3%BC");
    EXPECT_EQ(TelemetryUtil::encodeToPercentEscapeString("a-z_0.9~"), "a-z_0.9~");
    EXPECT_EQ(TelemetryUtil::decodeFromPercentEscapeString(escaped), text);
    // An escape with no digits, one cut short, one whose digits are not hexadecimal, and one that
    // decodes to 0xFF, a byte that never occurs in UTF-8.
    for (const char* bad : {"%", "%2", "a%zz", "%FF"})
        EXPECT_FALSE(TelemetryUtil::decodeFromPercentEscapeString(bad)) << bad;
}

TEST(TelemetryUtilTest, RangeOfDataFindsTheFirstOccurrence) {
    const Data haystack = textBytes("abcabc");
    // A range is start and length. "bc" occurs at 1 and 4 and the first wins, giving {1, 2}. An
    // absent needle and an empty one both give {0, 0}, so a caller has to look at the length, not
    // the start.
    const struct {
        const char* needle;
        TelemetryUtil::Range range;
    } cases[] = {{"bc", {1, 2}}, {"abcabc", {0, 6}}, {"", {0, 0}}, {"abcabcd", {0, 0}}, {"cb", {0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(TelemetryUtil::telemetryRangeOfData(textBytes(c.needle), haystack), c.range) << c.needle;
}

TEST(TelemetryUtilTest, StringHashIsFnv1a) {
    EXPECT_EQ(TelemetryUtil::stringHash(""), 0x811C9DC5u);
    // One round of FNV-1a: the basis 0x811C9DC5 xor 0x61 is 0x811C9DA4, and that times the prime
    // 0x01000193, cut to 32 bits, is 0xE40C292C. The xor before the multiplication is what sets it
    // apart from FNV-1.
    EXPECT_EQ(TelemetryUtil::stringHash("a"), 0xE40C292Cu);
    EXPECT_EQ(TelemetryUtil::stringHash("foobar"), 0xBF9CF968u);
}

class CookieMapTest : public ::testing::Test {
protected:
    void SetUp() override { TelemetryGlobalVariableStorage::cleanup(); }
    void TearDown() override { TelemetryGlobalVariableStorage::cleanup(); }
    static std::size_t cookies() {
        return TelemetryGlobalVariableStorage::sharedInstance()->persistentCookiesMap().size();
    }
};

TEST_F(CookieMapTest, AFullMapRefusesNewKeysButTakesChangedValues) {
    // GCC 12 sees an overlap in the key's string growth that cannot happen.
    WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(
            TelemetryUtil::updateIfChangedCookieValue(textBytes("v"), textBytes("k" + std::to_string(i))));
    WKL_GCC_BOUNDS_FALSE_ALARM_END
    EXPECT_EQ(cookies(), 1000u);
    // The map is full at 1000 entries. False means either refused or unchanged, so a caller cannot
    // tell the two apart by the result.
    EXPECT_FALSE(TelemetryUtil::updateIfChangedCookieValue(textBytes("v"), textBytes("new")));
    EXPECT_FALSE(TelemetryUtil::updateIfChangedCookieValue(textBytes("v"), textBytes("k5"))); // unchanged
    EXPECT_TRUE(TelemetryUtil::updateIfChangedCookieValue(textBytes("w"), textBytes("k5")));
    EXPECT_EQ(TelemetryGlobalVariableStorage::sharedInstance()->persistentCookiesMap().at(textBytes("k5")),
              textBytes("w"));
    EXPECT_EQ(cookies(), 1000u);
}

TEST_F(CookieMapTest, AnEmptyValueDeletesAndReportsAChangeEvenForAnAbsentKey) {
    ASSERT_TRUE(TelemetryUtil::updateIfChangedCookieValue(textBytes("v"), textBytes("k")));
    EXPECT_TRUE(TelemetryUtil::updateIfChangedCookieValue({}, textBytes("k")));
    EXPECT_EQ(cookies(), 0u);
    // True therefore does not prove that an entry was there or that the map changed.
    EXPECT_TRUE(TelemetryUtil::updateIfChangedCookieValue({}, textBytes("never")));
}

TEST(TelemetryUtilTest, SafeUnarchivingDeletesADamagedArchive) {
    TempDir dir;
    const std::string good = dir.path("good.archive");
    ASSERT_TRUE(TelemetryUtil::archiveRootObject(platform::PropertyValue::Dictionary{{"a", "b"}}, good));
    EXPECT_EQ(TelemetryUtil::safeUnarchiveObjectWithFile(good)["a"].toString(), "b");

    const std::string damaged = dir.path("damaged.archive");
    ASSERT_TRUE(platform::AtomicFile::write(damaged, std::string("bplist00 but nothing more")));
    EXPECT_TRUE(TelemetryUtil::safeUnarchiveObjectWithFile(damaged).isNull());
    // With the file gone, the next read finds nothing instead of failing on it again.
    EXPECT_FALSE(std::filesystem::exists(damaged));

    EXPECT_TRUE(TelemetryUtil::safeUnarchiveObjectWithFile(dir.path("missing")).isNull());
    EXPECT_TRUE(TelemetryUtil::safeUnarchiveObjectWithFile("").isNull());
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST(TelemetryUtilTest, NoAdvertisingIdentifierAndAVendorIdentifierKeptPerInstall) {
    EXPECT_FALSE(TelemetryUtil::getTelemetryId());
    EXPECT_TRUE(TelemetryUtil::isAdTrackingEnabled()) << "no service to say it is off";
    const std::optional<std::string> vendor = TelemetryUtil::getIdentifierForVendor();
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->size(), 36u);
    EXPECT_EQ(TelemetryUtil::getIdentifierForVendor(), vendor);
    EXPECT_EQ(TelemetryUtil::generateCFUUIDBasedUID().substr(0, 2), "ID");

    // The clean-up removes the item older agents kept, and leaves the vendor identifier alone.
    auto keychain =
        TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
    // Plants the older item first, so the check after the clean-up shows a removal and not mere
    // absence.
    ASSERT_TRUE(keychain->setString("old", TelemetryKeychainWrapper::kDataKey));
    TelemetryUtil::cleanupStoredIdentifierForVendor();
    EXPECT_FALSE(keychain->dataForKey(TelemetryKeychainWrapper::kDataKey));
    EXPECT_EQ(TelemetryUtil::getIdentifierForVendor(), vendor);
}

TEST(TelemetryUtilTest, OptOutIsKeptInTheKeychainAndAnItemOfAnotherKindReadsAsNotOptedOut) {
    auto keychain =
        TelemetryKeychainWrapper::keychainWrapperWithIdentifier(TelemetryKeychainWrapper::kServiceName);
    TelemetryUtil::setTelemetryOptOut(true);
    EXPECT_TRUE(TelemetryUtil::hasUserOptedOut());
    TelemetryUtil::setTelemetryOptOut(false);
    EXPECT_FALSE(TelemetryUtil::hasUserOptedOut());
    // The same key now holds a string, and then a number. Neither is taken as a yes, though both
    // look like one: an item of the wrong kind falls back to not opted out.
    ASSERT_TRUE(keychain->setString("YES", TelemetryKeychainWrapper::kUserOptOutKey));
    EXPECT_FALSE(TelemetryUtil::hasUserOptedOut());
    ASSERT_TRUE(keychain->setObject(platform::PropertyValue(1), TelemetryKeychainWrapper::kUserOptOutKey));
    EXPECT_FALSE(TelemetryUtil::hasUserOptedOut());
    keychain->removeObjectForKey(TelemetryKeychainWrapper::kUserOptOutKey);
    EXPECT_FALSE(TelemetryUtil::hasUserOptedOut());
}

TEST(TelemetryUtilTest, BatteryComesFromTheFirstBatteryAmongThePowerSupplies) {
    TempDir dir;
    // Lays out one supply the way Linux does under /sys/class/power_supply: a directory of
    // one-line files. A null capacity or status leaves that file unwritten; a second call with the
    // same name overwrites the files it has values for.
    const auto supply = [&](const std::string& name, const std::string& type, const char* capacity,
                            const char* status) {
        std::filesystem::create_directories(dir.path(name));
        std::ofstream(dir.path(name + "/type")) << type << "\n";
        if (capacity)
            std::ofstream(dir.path(name + "/capacity")) << capacity << "\n";
        if (status)
            std::ofstream(dir.path(name + "/status")) << status << "\n";
    };
    const auto battery = [&] { return TelemetryUtil::readBattery(dir.root()); };
    // Unknown is the platform's level -1 times 100, as every known level is.
    EXPECT_EQ(battery().level, -100);
    EXPECT_EQ(battery().state, TelemetryUtil::BatteryUnknown);
    supply("AC", "Mains", nullptr, nullptr);
    EXPECT_EQ(battery().level, -100);
    // BAT1 is made first, yet BAT0 is the one read: the first battery is the one that comes first
    // by name.
    supply("BAT1", "Battery", "80", "Full");
    supply("BAT0", "Battery", "57", "Charging");
    EXPECT_EQ(battery().level, 57);
    EXPECT_EQ(battery().state, TelemetryUtil::BatteryCharging);
    // A capacity that is no number makes the level unknown without touching the state, and the
    // reader does not move on to BAT1.
    supply("BAT0", "Battery", "lots", "Discharging");
    EXPECT_EQ(battery().level, -100);
    EXPECT_EQ(battery().state, TelemetryUtil::BatteryUnplugged);
    EXPECT_EQ(TelemetryUtil::readBattery(dir.path("nowhere")).level, -100);
}

TEST(TelemetryUtilTest, AViewIsVisibleInTheKeyWindowUnhiddenWithItsCentreInside) {
    using Rect = TelemetryUtil::Rect;
    const Rect window{0, 0, 480, 320};
    struct Case {
        const char* what;
        // In the rows below, the first flag says whether the view is in the key window, the second
        // whether it is hidden.
        TelemetryUtil::View view;
        bool visible;
    };
    // The centre is x + width / 2, y + height / 2, and the window takes in its left and top edges
    // but not its right one. Half off the window: (-40 + 50, 300 + 19) = (10, 319), still inside
    // 480 by 320. On the right edge: 430 + 50 = 480, equal to the width and so outside.
    const Case cases[] = {
        {"whole, inside", {true, false, {10, 10, 100, 50}, window}, true},
        {"half off the window, centre inside", {true, false, {-40, 300, 100, 38}, window}, true},
        {"centre on the lower edges", {true, false, {-50, -20, 100, 40}, window}, true},
        {"centre on the right edge", {true, false, {430, 10, 100, 50}, window}, false},
        {"centre below the bottom", {true, false, {10, 300, 100, 60}, window}, false},
        {"hidden", {true, true, {10, 10, 100, 50}, window}, false},
        {"in another window", {false, false, {10, 10, 100, 50}, window}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryUtil::viewIsVisible(c.view), c.visible) << c.what;
}

TEST(TelemetryUtilTest, DeviceFactsOfThisMachine) {
    EXPECT_GT(TelemetryUtil::getDiskSize(), 0u);
    EXPECT_LE(TelemetryUtil::getFreeDiskspace(), TelemetryUtil::getDiskSize());
    // About 31 years in seconds: an uptime would hardly reach it, so the value has to be a point
    // in time counted from 1970.
    EXPECT_GT(TelemetryUtil::lastBootTime(), 1000000000L);
    EXPECT_FALSE(TelemetryUtil::devicePlatform().empty());
}

TEST(TelemetryUtilTest, ScreenBoundsStandUprightAndTheCanvasLiesLandscape) {
    const platform::DeviceProfile before = platform::DeviceProfile::current();
    platform::DeviceProfile::setCurrent(
        platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Tablet));
    EXPECT_TRUE(TelemetryUtil::isIPad());
    EXPECT_EQ(TelemetryUtil::deviceScreenBounds(), (TelemetryUtil::Rect{0, 0, 768, 1024}));
    // The canvas is landscape unless PORTRAIT is asked for, which swaps the sides. Its long side
    // is 1024.1 where the device bounds above have 1024, so the two do not compare equal even when
    // turned the same way.
    EXPECT_EQ(TelemetryUtil::screenBounds(), (TelemetryUtil::Rect{0, 0, 1024.1, 768}));
    EXPECT_EQ(TelemetryUtil::screenBounds("PORTRAIT"), (TelemetryUtil::Rect{0, 0, 768, 1024.1}));
    EXPECT_EQ(TelemetryUtil::getCanvasOrientation(), "landscapeRight");
    EXPECT_TRUE(TelemetryUtil::canvasInLandscape("LandscapeLeft"));
    EXPECT_FALSE(TelemetryUtil::isPortaitOrientationSupportedForWindow());
    platform::DeviceProfile::setCurrent(before);
}

} // namespace
