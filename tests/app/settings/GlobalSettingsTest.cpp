/*
 * Tests which save profile is current, how it prefixes keys, and what the settings report for each
 * kind of device. The profile number travels two ways: changeProfile sets it and stores it under
 * "curProfile" in the standard defaults, and load reads it back, falling to 0 when the value is
 * unusable or its slot is refused. The standard defaults, the slot check, the current device
 * profile and the shared settings instance outlive a single test, so the fixture or the test
 * itself puts them back.
 */
#include "app/settings/GlobalSettings.h"

#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RefPtr.h"

#include "PrivateHome.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using platform::Defaults;
using platform::DeviceProfile;

// Each test process has its own defaults file in a private home.
class GlobalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Defaults::standard().remove(GlobalSettings::kCurrentProfileKey); }
    void TearDown() override {
        Defaults::standard().remove(GlobalSettings::kCurrentProfileKey);
        // The check can be a lambda holding a test's locals by reference, so it must not outlast
        // that test.
        GlobalSettings::setProfileSlotCheck(nullptr);
        // The device tests end on the tablet profile, which later tests in this process would
        // otherwise inherit.
        DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Retina));
    }
};

TEST_F(GlobalSettingsTest, ProfilePrefixesAndProfileKeys) {
    EXPECT_EQ(GlobalSettings::profSaveStr(0), "11");
    EXPECT_EQ(GlobalSettings::profSaveStr(1), "?22!");
    EXPECT_EQ(GlobalSettings::profSaveStr(2), "?33!");
    // Numbers outside 0 to 2, on either side, get the prefix of profile 0.
    EXPECT_EQ(GlobalSettings::profSaveStr(5), "11");
    EXPECT_EQ(GlobalSettings::profSaveStr(-1), "11");

    GlobalSettings* settings = GlobalSettings::sharedInstance();
    // Needs one entry per profile, since the loop below indexes it up to ProfileCount.
    const char* expected[] = {"11music_volume", "?22!music_volume", "?33!music_volume"};
    for (int profile = 0; profile < GlobalSettings::ProfileCount; ++profile) {
        settings->changeProfile(profile);
        EXPECT_EQ(GlobalSettings::keyForCurrentProfile("music_volume"), expected[profile]);
        // An empty name leaves the bare prefix: the key is the prefix followed by the name.
        EXPECT_EQ(GlobalSettings::keyForCurrentProfile(""), GlobalSettings::profSaveStr(profile));
        // The key is spelled out, so renaming the stored key fails here.
        EXPECT_EQ(Defaults::standard().integerForKey("curProfile"), profile);
    }
    // The shared instance is left on profile 2 by the loop, and the fixture clears only the stored
    // value.
    settings->changeProfile(0);
}

TEST_F(GlobalSettingsTest, StoredProfileIsReadBackAndBadValuesGiveProfileZero) {
    GlobalSettings settings;
    struct Case {
        platform::PropertyValue stored;
        int profile;
    };
    // A value of another kind reads as missing, even one that looks like a profile.
    const Case cases[] = {{2, 2},   {1, 1},   {3, 0},   {-1, 0},  {nullptr, 0},
                          {"?", 0}, {"2", 0}, {2.0, 0}, {true, 0}};
    // One object loads every case in turn, so 3 coming right after 1 shows that a bad value resets
    // the profile to 0 instead of keeping the 1.
    for (const Case& c : cases) {
        Defaults::standard().set("curProfile", c.stored);
        settings.load();
        EXPECT_EQ(settings.currentProfile(), c.profile);
    }
    settings.changeProfile(7);
    EXPECT_EQ(settings.currentProfile(), 0) << "a profile that does not exist is refused";
}

TEST_F(GlobalSettingsTest, AStoredProfileWhoseSlotIsUnusedLoadsProfileZero) {
    std::vector<int> asked;
    GlobalSettings::setProfileSlotCheck([&](int slot) {
        asked.push_back(slot);
        return slot == 1;
    });
    GlobalSettings settings;
    // Drops whatever was asked while the object was built, so that the list holds the questions of
    // the loads below alone.
    asked.clear();
    for (int stored : {2, 1, 0}) {
        Defaults::standard().set("curProfile", stored);
        settings.load();
        // Stored 2 is refused by the check and becomes 0, 1 is accepted, and 0 stays 0 without a
        // question.
        EXPECT_EQ(settings.currentProfile(), stored == 2 ? 0 : stored) << stored;
    }
    EXPECT_EQ(asked, (std::vector<int>{2, 1})) << "profile 0 is always in use";

    GlobalSettings::setProfileSlotCheck(nullptr);
    Defaults::standard().set("curProfile", 2);
    settings.load();
    EXPECT_EQ(settings.currentProfile(), 2) << "without the profile screen every slot is in use";
}

TEST_F(GlobalSettingsTest, AChangedProfileReachesTheFile) {
    GlobalSettings settings;
    settings.changeProfile(2);
    // A second Defaults on the same path sees what reached the file, with no explicit save made
    // here.
    const Defaults onDisk(Defaults::standard().path());
    EXPECT_EQ(onDisk.integerForKey("curProfile"), 2);
    settings.changeProfile(0);
    EXPECT_EQ(Defaults(Defaults::standard().path()).integerForKey("curProfile"), 0);
}

// A report of another profile switches in memory only: the stored choice stays as it was.
TEST_F(GlobalSettingsTest, AProfileSetInMemoryIsNotStored) {
    GlobalSettings settings;
    settings.changeProfile(1);
    settings.setCurrentProfile(2);
    EXPECT_EQ(settings.currentProfile(), 2);
    EXPECT_EQ(settings.currentProfSaveStr(), "?33!");
    EXPECT_EQ(Defaults::standard().integerForKey("curProfile"), 1);
    // Unlike load, which turns a stored 3 into 0, the setter leaves the current 2 alone.
    settings.setCurrentProfile(3);
    EXPECT_EQ(settings.currentProfile(), 2) << "a profile that does not exist is refused";
    settings.changeProfile(0);
}

TEST_F(GlobalSettingsTest, DeviceFlagsComeFromTheDeviceProfile) {
    struct Case {
        DeviceProfile::Kind kind;
        bool ipad;
        bool retina4;
        int tile;
    };
    const Case cases[] = {
        {DeviceProfile::Kind::Phone, false, false, 32},
        {DeviceProfile::Kind::Retina, false, false, 32},
        {DeviceProfile::Kind::Retina4, false, true, 32},
        {DeviceProfile::Kind::Tablet, true, false, 64},
    };
    for (const Case& c : cases) {
        DeviceProfile::setCurrent(DeviceProfile::forKind(c.kind));
        // Made after setCurrent, so the object meets the device under test whether it reads the
        // profile when built or when asked.
        const RefPtr<GlobalSettings> settings = RefPtr<GlobalSettings>::make();
        EXPECT_EQ(settings->isOnIpad(), c.ipad);
        EXPECT_EQ(settings->isOnRetina4(), c.retina4);
        EXPECT_EQ(settings->TILE_SIZE(), c.tile);
        EXPECT_FALSE(settings->isOnMac());
        EXPECT_FALSE(settings->lowEffects());
        EXPECT_FALSE(settings->isInIAPTransaction());
        // The comparison allows only a few float steps, so an exact 1/60 (about 0.01667) would
        // fail.
        EXPECT_FLOAT_EQ(settings->GAMEPLAY_FPS(), 0.017f);
    }
    // Checked once, on the tablet profile the loop left current.
    const RefPtr<GlobalSettings> settings = RefPtr<GlobalSettings>::make();
    EXPECT_EQ(settings->smallCoinIAP(), 3000);
    EXPECT_EQ(settings->largeCoinIAP(), 10000);
    EXPECT_EQ(settings->smallToolIAP(), 100);
    EXPECT_EQ(settings->largeToolIAP(), 350);
}

TEST_F(GlobalSettingsTest, SystemLevelProbesAnswerAsAModernSystemOnEveryDevice) {
    // The controller probe in particular: answering NO would turn controller support off everywhere.
    for (auto kind : {DeviceProfile::Kind::Phone, DeviceProfile::Kind::Retina, DeviceProfile::Kind::Retina4,
                      DeviceProfile::Kind::Tablet}) {
        DeviceProfile::setCurrent(DeviceProfile::forKind(kind));
        const RefPtr<GlobalSettings> settings = RefPtr<GlobalSettings>::make();
        EXPECT_TRUE(settings->isOnAtLeastIOS3_2());
        EXPECT_TRUE(settings->isOnAtLeastIOS5());
        EXPECT_TRUE(settings->isOnAtLeastIOS6());
        // Together with the next check this brackets the reported system: at least 7, below 8.
        EXPECT_TRUE(settings->isOnAtLeastIOS7());
        EXPECT_FALSE(settings->isOnAtLeastIOS8());
    }
}

} // namespace
