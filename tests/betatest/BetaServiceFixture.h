#pragma once

#include "betatest/BKLogManager.h"
#include "betatest/BKMessagePack.h"
#include "betatest/BKNetworkManager.h"
#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ServiceEndpoints.h"
#include "platform/loopback/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The beta service on this machine and a manual clock on the SDK queue. The tests share one process; the
// component, its folder and its singletons are put back as a fresh install finds them around every test
// (BetaTestHome.cpp).
struct BetaServiceFixture : ::testing::Test {
    using Server = platform::LoopbackHttpServer;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    Server server;

    explicit BetaServiceFixture(Server::Handler handler = {}) : server(std::move(handler)) {
        bk_sdk_queue()->setClock(clock);
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kBeta, base);
        BKLogManager::sharedManager().setLogToSTDERR(false);
        BKLogManager::sharedManager().setLogToConsole(false);
    }
    ~BetaServiceFixture() override {
        platform::ServiceEndpoints::set(platform::ServiceEndpoints::kBeta, std::nullopt);
    }

    // Lets the network queue and the SDK queue run until both are quiet.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            BKNetworkManager::sharedManager().waitUntilAllOperationsAreFinished();
            bk_sync([] {});
        }
    }
    void advance(double seconds) {
        clock->advanceSeconds(seconds);
        bk_sync([] {});
        bk_sync([] {});
        settle();
    }
    static std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The component's log lines from `captureLog` on, as the shared log manager writes them to a session log
    // of the test's.
    static void captureLog() { BKLogManager::sharedManager().setCurrentSessionID(std::string("test-log")); }
    static std::vector<std::string> logLines() {
        BKLogManager::sharedManager().waitUntilIdle();
        std::string bytes;
        platform::AtomicFile::read(bk_sdk_cache_folder() + "/logs/test-log.ulog", bytes);
        const auto records = BKLogManager::readLog(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        std::vector<std::string> lines;
        for (const auto& record : records.value_or(std::vector<BKLogManager::Record>{}))
            lines.push_back(record.message);
        return lines;
    }
    static std::optional<platform::PropertyValue> unpackBody(const std::string& body) {
        return BKMessagePack::unpack(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    }
};
