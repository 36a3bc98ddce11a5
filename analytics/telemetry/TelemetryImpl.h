#pragma once

#include "analytics/telemetry/TelemetrySession.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The analytics session as the facade sees it: one per process, owning the real TelemetrySession and running
// every operation of it as a task on one serial queue, so that session code never runs on the caller's
// thread and never two of its operations at once. The caller returns at once, except from `endSession`
// and the getters, which wait for the queue.
//
// The upload sender is handed the same queue by the first task, and works there too.
//
//     RefPtr<TelemetryImpl> impl = TelemetryImpl::instance();
//     impl->setupForApiKey("QH3RPLW8VN2KD5TYJ9MB");     // a new session; the previous one is archived
//     impl->recordEvent("race", {{"track", 4}}, false);
//     int views = impl->pageViewCount();                // waits for the queue
class TelemetryImpl : public Ref {
public:
    using Date = TelemetrySession::Date;
    using Data = TelemetrySession::Data;

    static constexpr const char* kQueueLabel = "net.wakeloop.analytics.session";

    // Made on first use.
    static RefPtr<TelemetryImpl> instance();
    // Waits until the queue has run what it holds, then lets the instance and the upload sender go.
    static void cleanup();

    TelemetryImpl();
    ~TelemetryImpl() override;

    // A new session of the key made on the queue, which replaces (and archives) the running one; without
    // a key the running one is archived and none follows.
    void setupForApiKey(const std::optional<std::string>& apiKey);

    // --- The session's operations, each one task on the queue ---
    void setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
    void setEventLoggingEnabled(bool enabled);
    void setUserID(std::optional<std::string> userID);
    void setSessionReportsOnCloseEnabled(bool enabled);
    void setSessionReportsOnPauseEnabled(bool enabled);
    void setCrashReportingEnabled(bool enabled);
    void maybeIncrementPageView();
    void setGenderAsString(const std::string& gender);
    void setAgeInYears(int years);
    void recordEvent(const std::string& name, const TelemetryEvent::Parameters& parameters,
                     bool timed = false);
    void endTimedEvent(const std::string& name, const TelemetryEvent::Parameters& parameters);
    void recordError(const std::string& errorId, const std::string& message, const std::exception* exception,
                     const Data& liveReport);
    void recordError(const std::string& errorId, const std::string& message, const std::error_code& error,
                     const Data& liveReport);
    void recordError(const std::string& errorId, const std::string& message,
                     const std::string& exceptionString, int errorType, const Data& liveReport);
    // An exception described already ("name: reason"), as the form with an exception records it.
    void recordException(const std::string& errorId, const std::string& message, const std::string& described,
                         const Data& liveReport);
    void recordPurchaseItem(const platform::PropertyValue& item);
    // Held open by a background task until the pause (which may write files and upload) is done.
    void pauseSession();
    void markSessionAsResuming();
    void resumeSession();
    void endSessionAsync();
    // Waits until the session has ended.
    void endSession();
    void sendSessionsToServerForCreateSession();

    // --- Getters: each waits for the queue ---
    double latitude();
    double longitude();
    float accuracy();
    int gender();
    std::optional<Date> age();
    int pageViewCount();
    std::optional<Date> pauseTime();

    // The key and start of the session being set up.
    std::optional<std::string> apiKey() const;
    std::optional<Date> startTime() const;
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return _queue; }
    // Waits until the queue has run what was put on it so far, at most `timeout`; NO when it did not get
    // there in time. For a process about to end, so that what it reported reaches the session's file.
    bool waitForQueue(std::chrono::milliseconds timeout);
    // Runs `inspect` on the queue with the running session (null before the first set-up), and waits.
    void inspectSession(const std::function<void(TelemetrySession*)>& inspect);

private:
    // Runs the operation on the queue with the running session; nothing while there is none.
    void perform(std::function<void(TelemetrySession&)> operation);
    template <class T>
    T read(T (TelemetrySession::*getter)() const, T fallback);

    mutable std::mutex _mutex;
    std::optional<std::string> _apiKey;
    std::optional<Date> _startTime;
    // Touched on the queue only.
    RefPtr<TelemetrySession> _session;
    bool _senderReady = false;
    // Last, so that it goes first: the tasks it still runs at its end find the session there.
    std::shared_ptr<platform::DispatchQueue> _queue;
};
