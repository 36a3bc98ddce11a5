#include "career/CloudUserDefaults.h"

#include "app/settings/GlobalSettings.h"
#include "platform/CloudStore.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include "PrivateHome.h"

#include <gtest/gtest.h>

namespace {

using platform::CloudStore;
using platform::Defaults;

class CloudUserDefaultsTest : public ::testing::Test {
protected:
    void TearDown() override {
        GlobalSettings::sharedInstance()->changeProfile(0);
        CloudUserDefaults::flushiCloud();
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
    }
};

TEST_F(CloudUserDefaultsTest, OldFormatKeysAreThoseOfEarlierVersionsOnly) {
    struct Case {
        const char* key;
        bool old;
    };
    const Case cases[] = {
        {"iCloudgold", true},    {"?2!iCloudname", true},   {"?3!iCloud", true},
        {"11iCloudgold", false}, {"?22!iCloudgold", false}, {"?33!iCloudprog", false},
        {"icloudgold", false},   {"?2iCloudgold", false},   {"gold", false},
    };
    CloudStore& cloud = CloudStore::defaultStore();
    EXPECT_FALSE(CloudUserDefaults::hasOldICloudInfos()) << "an empty cloud";
    for (const Case& c : cases) {
        cloud.set(c.key, 1);
        EXPECT_EQ(CloudUserDefaults::hasOldICloudInfos(), c.old) << c.key;
        cloud.remove(c.key);
    }
}

TEST_F(CloudUserDefaultsTest, FlushEmptiesTheCloudOnDiskAndSynchronizeWritesTheDefaults) {
    CloudStore& cloud = CloudStore::defaultStore();
    cloud.set("iCloudgold", "MZXW6");
    cloud.set("11iCloudprog", 40.0);
    ASSERT_TRUE(cloud.synchronize());
    CloudUserDefaults::flushiCloud();
    EXPECT_TRUE(cloud.snapshot().empty());
    platform::NotificationCenter quiet;
    EXPECT_TRUE(CloudStore(cloud.path(), quiet).snapshot().empty()) << "the file is emptied too";

    Defaults::standard().set("11iCloudname", "Ann");
    EXPECT_TRUE(CloudUserDefaults::synchronize());
    EXPECT_EQ(Defaults(Defaults::standard().path()).stringForKey("11iCloudname"), "Ann");
}

TEST_F(CloudUserDefaultsTest, KeysResolveToTheCurrentProfileOnEveryCall) {
    GlobalSettings::sharedInstance()->changeProfile(2);
    CloudUserDefaults::setInteger(5, "linguini");
    EXPECT_EQ(Defaults::standard().object("?33!iCloudlinguini"), platform::PropertyValue(5));
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 5);
    GlobalSettings::sharedInstance()->changeProfile(0);
    EXPECT_EQ(CloudUserDefaults::mirroredKey("linguini"), "11iCloudlinguini");
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 0);
    EXPECT_FALSE(CloudUserDefaults::valueForKey("linguini"));
    CloudUserDefaults::setInteger(7, "linguini");
    GlobalSettings::sharedInstance()->changeProfile(2);
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 5) << "profiles never share a value";
    CloudUserDefaults::removeObjectForKey("linguini");
    EXPECT_FALSE(Defaults::standard().contains("?33!iCloudlinguini"));
    EXPECT_TRUE(Defaults::standard().contains("11iCloudlinguini"));
}

TEST_F(CloudUserDefaultsTest, ValuesArePresentEvenWhenZeroAndReadAcrossNumberKinds) {
    for (const char* key : {"zero", "no", "empty"})
        EXPECT_FALSE(CloudUserDefaults::valueForKey(key)) << key;
    CloudUserDefaults::setInteger(0, "zero");
    CloudUserDefaults::setBool(false, "no");
    CloudUserDefaults::setString("", "empty");
    for (const char* key : {"zero", "no", "empty"})
        EXPECT_TRUE(CloudUserDefaults::valueForKey(key)) << key;

    CloudUserDefaults::setFloat(2.75f, "prog");
    EXPECT_EQ(CloudUserDefaults::integerForKey("prog"), 2) << "a float read as an integer truncates";
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("prog"), 2.75f);
    EXPECT_TRUE(CloudUserDefaults::boolForKey("prog"));
    CloudUserDefaults::setInteger(3, "count");
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("count"), 3.0f);
    CloudUserDefaults::setString("MZXW6", "gold");
    EXPECT_EQ(CloudUserDefaults::stringForKey("gold"), platform::PropertyValue("MZXW6"));
    EXPECT_EQ(CloudUserDefaults::objectForKey("gold"), CloudUserDefaults::stringForKey("gold"));
    CloudUserDefaults::setObject(platform::PropertyValue::Data{1, 2, 3}, "ghost");
    EXPECT_EQ(CloudUserDefaults::integerForKey("ghost"), 0) << "data is no number";
    EXPECT_FALSE(CloudUserDefaults::boolForKey("ghost"));
    EXPECT_TRUE(CloudUserDefaults::objectForKey("missing").isNull());
    CloudUserDefaults::setObject(nullptr, "ghost");
    EXPECT_FALSE(CloudUserDefaults::valueForKey("ghost")) << "storing nothing removes the key";
}

} // namespace
