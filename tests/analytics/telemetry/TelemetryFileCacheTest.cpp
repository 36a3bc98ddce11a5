/*
 * Exercises the file cache that archives property values under a name, optionally bound to an API
 * key and agent version. The cache is a process-wide single instance, so the fixture drops it
 * around each test. The files outlive that instance, which lets a second one with another version
 * look for what the first one saved.
 */
#include "analytics/telemetry/TelemetryFileCache.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class TelemetryFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TelemetryFileCache::cleanup(); }
    void TearDown() override { TelemetryFileCache::cleanup(); }
};

TEST_F(TelemetryFileCacheTest, ValuesComeBackUnderTheirPrefixAndVersion) {
    EXPECT_FALSE(TelemetryFileCache::instance());
    RefPtr<TelemetryFileCache> cache = TelemetryFileCache::createInstanceWithApiKey("KEY1", "139");
    // While an instance exists, a second create returns it and ignores the new key and version.
    EXPECT_EQ(TelemetryFileCache::createInstanceWithApiKey("OTHER", "140"), cache);
    EXPECT_EQ(TelemetryFileCache::instance(), cache);

    const std::optional<std::string> path =
        cache->save(platform::PropertyValue::Dictionary{{"n", 3}}, "config");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, TelemetryUtil::filePathDirectory() + "/telemetryCache_config_KEY1_139.archive");
    EXPECT_EQ(cache->get("config")["n"].toInteger(), 3);
    // The flag selects a different file, so a value saved with the version is not found without
    // it.
    EXPECT_TRUE(cache->get("config", false).isNull());
    EXPECT_TRUE(cache->get("other").isNull());

    ASSERT_TRUE(cache->save("any version", "config", false));
    EXPECT_EQ(cache->get("config", false).toString(), "any version");

    // Another agent version does not find the first one's file.
    TelemetryFileCache::cleanup();
    RefPtr<TelemetryFileCache> next = TelemetryFileCache::createInstanceWithApiKey("KEY1", "140");
    EXPECT_TRUE(next->get("config").isNull());
    EXPECT_EQ(next->get("config", false).toString(), "any version");

    // The old object is still held here and keeps its own version, so it removes the 139 file; the
    // second call finds nothing left.
    EXPECT_TRUE(cache->remove("config"));
    EXPECT_FALSE(cache->remove("config"));
    EXPECT_TRUE(next->remove("config", false));
}

class Unregistered : public Ref {};

TEST_F(TelemetryFileCacheTest, AValueThatCannotBeArchivedIsNotSaved) {
    RefPtr<TelemetryFileCache> cache = TelemetryFileCache::createInstanceWithApiKey("KEY2", "139");
    auto object = RefPtr<Unregistered>::make();
    EXPECT_FALSE(cache->save(platform::PropertyValue(object.get()), "object"));
    EXPECT_FALSE(std::filesystem::exists(cache->createFilePath("object", true)));
}

} // namespace
