#pragma once

#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryDataSenderIndex.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryProtocolData.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

// A clean analytics folder under a key of the test's own, a clock that moves only when told, and an upload
// sender with no endpoint (bodies it stores stay stored) on the queue the session's operations run on.
class TelemetryAnalyticsFixture : public ::testing::Test {
protected:
    using Date = TelemetryProtocolData::Date;
    static constexpr double kStart = 1'400'000'000.0; // May 2014

    void SetUp() override {
        TelemetryProtocolData::setClock(
            [this] { return TelemetryProtocolData::dateWithSecondsSince1970(_now.load()); });
        std::filesystem::remove_all(TelemetryUtil::filePathDirectory());
        TelemetryGlobalVariableStorage::cleanup();
        TelemetryGlobalVariableStorage::sharedInstance()->setApiKey("ANALYTICSTESTKEY");
        TelemetryUtil::setTelemetryOptOut(false);
        TelemetrySession::setMaxSessions(TelemetrySession::kDefaultMaxSessions);
    }
    void TearDown() override {
        TelemetryDataSender::cleanup();
        TelemetryGlobalVariableStorage::cleanup();
        TelemetryProtocolData::setClock(nullptr);
        TelemetryUtil::setTelemetryOptOut(false);
    }

    static Date dateWithSeconds(double seconds) {
        return TelemetryProtocolData::dateWithSecondsSince1970(seconds);
    }
    void advance(double seconds) { _now = _now.load() + seconds; }
    Date now() const { return TelemetryProtocolData::dateWithSecondsSince1970(_now.load()); }

    void startSender() { TelemetryDataSender::setupInstanceWithQueue(queue); }
    // Bodies the sender holds for the test's key.
    std::size_t storedBodies() {
        std::size_t count = 0;
        queue->sync([&] {
            if (const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance())
                count = sender->dataIndex()
                            ->notSentBlocksForDataKey(TelemetryDataSender::dataKey().value_or(""))
                            .size();
        });
        return count;
    }
    // Runs on the analytics queue, as every caller of the session does.
    template <class F>
    void onQueue(F f) {
        queue->sync(f);
    }
    RefPtr<TelemetrySession> newSession() {
        RefPtr<TelemetrySession> session;
        onQueue([&] { session = TelemetrySession::sessionWithApiKey("ANALYTICSTESTKEY", now()); });
        return session;
    }
    // Stands a folder where the sender's index is written, so that no body can be stored.
    static void blockTheSendersStore() {
        std::filesystem::remove_all(TelemetryDataSenderIndex::filePath());
        std::filesystem::create_directories(TelemetryDataSenderIndex::filePath() + "/blocked");
    }

    std::shared_ptr<platform::DispatchQueue> queue = platform::DispatchQueue::serial("analytics-test");

private:
    std::atomic<double> _now{kStart};
};
