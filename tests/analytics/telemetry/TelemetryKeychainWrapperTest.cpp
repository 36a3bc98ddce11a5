/*
 * Checks the wrapper that stores strings, raw data and archived objects as keychain items under
 * one service. The fixture gives each test its own keychain file in a temporary directory, so the
 * tests do not share items. Some checks look at the keychain directly to see which accounts the
 * wrapper really created.
 */
#include "analytics/telemetry/TelemetryKeychainWrapper.h"

#include "platform/core/Keychain.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class TelemetryKeychainWrapperTest : public ::testing::Test {
protected:
    // The order of these members matters: the keychain needs the directory's path and the wrapper
    // needs the keychain, and destruction runs the other way round.
    TempDir dir;
    platform::Keychain keychain{dir.path("keychain.plist")};
    RefPtr<TelemetryKeychainWrapper> wrapper = TelemetryKeychainWrapper::keychainWrapperWithIdentifier(
        TelemetryKeychainWrapper::kServiceName, keychain);
};

TEST_F(TelemetryKeychainWrapperTest, ItemsLiveUnderTheBundlesServiceAndASecondWriteUpdates) {
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->identifier(), "net.wakeloop.game.telemetry");
    EXPECT_TRUE(wrapper->setString("first", "TelemetryAPIKey"));
    EXPECT_TRUE(wrapper->setString("second", "TelemetryAPIKey"));
    EXPECT_EQ(wrapper->stringForKey("TelemetryAPIKey"), "second");
    // Two writes under one key leave one account, so the second updated the item instead of adding
    // another.
    EXPECT_EQ(keychain.accounts("net.wakeloop.game.telemetry"), std::vector<std::string>{"TelemetryAPIKey"});
    EXPECT_TRUE(wrapper->updateValueData({'3'}, "TelemetryAPIKey"));
    EXPECT_EQ(wrapper->stringForKey("TelemetryAPIKey"), "3");
    wrapper->removeObjectForKey("TelemetryAPIKey");
    EXPECT_FALSE(wrapper->dataForKey("TelemetryAPIKey"));
}

TEST_F(TelemetryKeychainWrapperTest, MissingItemsEmptyKeysAndEmptyIdentifiersGiveNothing) {
    EXPECT_FALSE(wrapper->dataForKey("never written"));
    EXPECT_TRUE(wrapper->objectForKey("never written").isNull());
    EXPECT_FALSE(wrapper->setData({1}, ""));
    EXPECT_FALSE(wrapper->setString("x", ""));
    EXPECT_FALSE(wrapper->setObject(true, ""));
    EXPECT_FALSE(wrapper->setObject(nullptr, "k"));
    // An update changes existing items only; it does not create a missing one, as the empty
    // account list below confirms.
    EXPECT_FALSE(wrapper->updateValueData({1}, "never written"));
    EXPECT_TRUE(keychain.accounts("net.wakeloop.game.telemetry").empty());
    EXPECT_FALSE(TelemetryKeychainWrapper::keychainWrapperWithIdentifier("", keychain));
}

TEST_F(TelemetryKeychainWrapperTest, ObjectsAreArchivedAndItemsOfAnotherKindReadAsAbsent) {
    ASSERT_TRUE(wrapper->setObject(12.5, "TelemetrySessionTimestampKey"));
    EXPECT_EQ(wrapper->objectForKey("TelemetrySessionTimestampKey").toDouble(), 12.5);
    // The string replaces the archived number under the same key, and reading it as an object
    // gives null rather than an error.
    ASSERT_TRUE(wrapper->setString("not an archive", "TelemetrySessionTimestampKey"));
    EXPECT_TRUE(wrapper->objectForKey("TelemetrySessionTimestampKey").isNull());
    ASSERT_TRUE(wrapper->setData({0xFF, 0xFE}, "TelemetryAPIKey"));
    EXPECT_FALSE(wrapper->stringForKey("TelemetryAPIKey")); // not UTF-8
}

} // namespace
