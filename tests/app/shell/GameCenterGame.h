#pragma once

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A test of the game's Game Center side without a screen: profile 0 with a fresh career, and the default
// simulated service started afresh on an empty state file of the test's data folder, signed out.
class GameCenterGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The sounds that the career's load asks for make the director: the kind the launched game's tests
        // in this program expect to find.
        VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
        GlobalSettings::sharedInstance()->changeProfile(0);
        registerCareerCoders();
        WKLSounds::sharedInstance();
        startService();
    }
    void TearDown() override {
        unsetenv("WAKELOOP_GAMECENTER");
        drain();
        GlobalDataManager::destroy();
        _pool.drain();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        startService();
    }

    static void startService() {
        std::error_code ec;
        std::filesystem::remove(platform::Paths::dataDir() + "/gamecenter.plist", ec);
        platform::GameCenter::restartDefaultCenter();
    }
    static platform::GameCenter& service() { return platform::GameCenter::defaultCenter(); }
    static void drain() {
        for (int i = 0; i < 4; ++i)
            platform::DispatchQueue::main().drain();
    }
    static void signIn() {
        service().authenticate({});
        drain();
        ASSERT_TRUE(service().isAuthenticated());
    }
    // The scores that reached the service, as board and value.
    static std::vector<std::pair<std::string, long long>> scores() {
        std::vector<std::pair<std::string, long long>> sent;
        for (const auto& report : service().scoreReports())
            sent.emplace_back(report.leaderboard, report.value);
        return sent;
    }
    // The achievements reported, in order.
    static std::vector<std::string> achievementsReported() {
        std::vector<std::string> sent;
        for (const auto& [identifier, percent] : service().achievementReports())
            sent.push_back(identifier);
        return sent;
    }

    AutoreleasePool _pool;
};
