#pragma once

#include "analytics/telemetry/TelemetryBodyReader.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryDataSenderIndex.h"
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"
#include "analytics/telemetry/TelemetryProtocolData.h"
#include "analytics/telemetry/TelemetrySession.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <vector>

// A clean analytics folder under a key of the test's own, a clock that moves only when told (the analytics
// clock and the queue's alike), and an upload sender with no endpoint (bodies it stores stay stored) on the
// queue the session's operations run on.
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
    // Moves both clocks; what fell due on the queue has run when it returns.
    void advance(double seconds) {
        _now = _now.load() + seconds;
        queueClock->advanceSeconds(seconds);
        // Due tasks run in the order of their time: this one, due now, after every one due before.
        std::promise<void> ran;
        queue->after(0.0, [&] { ran.set_value(); });
        ran.get_future().wait();
    }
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
    // How many of the stored bodies hold the session that started at `start`.
    int timesStored(std::optional<Date> start) {
        const std::int64_t millis = TelemetryProtocolData::timeIntervalFrom(dateWithSeconds(0), start);
        int times = 0;
        queue->sync([&] {
            const RefPtr<TelemetryDataSender> sender = TelemetryDataSender::instance();
            if (!sender)
                return;
            for (const auto& block :
                 sender->dataIndex()->notSentBlocksForDataKey(TelemetryDataSender::dataKey().value_or(""))) {
                const std::optional<TelemetryBodyReader::Data> body = block->data();
                const std::optional<TelemetryBodyReader::Body> read =
                    body ? TelemetryBodyReader::read(*body) : std::nullopt;
                EXPECT_TRUE(read) << block->description();
                if (read)
                    for (const TelemetryBodyReader::Session& session : read->sessions)
                        times += session.start == millis;
            }
        });
        return times;
    }
    // The bodies stored in the analytics folder, read from their files (none that cannot be read).
    static std::vector<TelemetryBodyReader::Body> bodiesOnDisk() {
        std::vector<TelemetryBodyReader::Body> bodies;
        for (const auto& entry : std::filesystem::directory_iterator(TelemetryUtil::filePathDirectory())) {
            std::string bytes;
            if (!TelemetryDataSenderBlockInfo::isBlockIdentifier(entry.path().filename().string()) ||
                !platform::AtomicFile::read(entry.path().string(), bytes))
                continue;
            std::string why;
            std::optional<TelemetryBodyReader::Body> body = TelemetryBodyReader::read(
                TelemetryBodyReader::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                &why);
            EXPECT_TRUE(body) << entry.path() << ": " << why;
            if (body)
                bodies.push_back(std::move(*body));
        }
        return bodies;
    }
    // Seconds after a pause past which a return no longer resumes, and the pause's upload has gone.
    static double pastTheResume() {
        return TelemetryGlobalVariableStorage::sharedInstance()->pauseSecondsBeforeStartingNewSession() +
               TelemetrySession::kPauseUploadMarginSeconds;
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

    std::shared_ptr<platform::ManualClock> queueClock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::serial("analytics-test", queueClock);

private:
    std::atomic<double> _now{kStart};
};
