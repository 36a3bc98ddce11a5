#include "career/CloudUserDefaults.h"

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

} // namespace
