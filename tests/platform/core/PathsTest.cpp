/*
 * Points HOME and the XDG variables into a temporary folder, then checks that the path getters
 * follow their variables or fall back under HOME, and make the folders they name.
 */
#include "platform/core/Paths.h"

#include "TempDir.h"
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(PathsTest, XdgVariablesDecideWhereThingsGoAndFoldersAreMade) {
    TempDir home;
    ScopedEnv env;
    env.set("HOME", home.root().c_str());
    env.set("XDG_DATA_HOME", home.path("data").c_str());
    env.set("XDG_CACHE_HOME", "relative/ignored"); // the rules say a relative path is invalid
    // Unset, where the cache variable above is set but relative; both are expected to fall back,
    // to .config and .cache under HOME.
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_STATE_HOME", home.path("state").c_str());
    env.set("WAKELOOP_BUNDLE", home.path("bundle").c_str());

    // The getters run while this table is filled, so the folders exist by the time the loop looks.
    const struct {
        std::string actual, expected;
    } cases[] = {
        {platform::Paths::dataDir(), home.path("data/wakeloop")},
        {platform::Paths::cacheDir(), home.path(".cache/wakeloop")},
        {platform::Paths::configDir(), home.path(".config/wakeloop")},
        {platform::Paths::stateDir(), home.path("state/wakeloop")},
        {platform::Paths::documentsDir(), home.path("data/wakeloop/Documents")},
        {platform::Paths::cloudDir(), home.path("data/wakeloop/Cloud")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.expected;
    }
    EXPECT_EQ(platform::Paths::bundlePath("roza.plist"), home.path("bundle/roza.plist"));
}

} // namespace
