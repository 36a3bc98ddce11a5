/*
 * Puts a thread-friendly front on the analytics session by running its operations on one serial
 * queue. Setters post a closure through perform(), while getters block in read() until the queue
 * reaches them. setupForApiKey creates or replaces the session on that queue; until then setters
 * are dropped and getters return their fallbacks. The key and start time are also kept under a
 * mutex, so they can be read without waiting for the queue.
 */
#include "analytics/telemetry/TelemetryImpl.h"

#include "analytics/telemetry/TelemetryAutoIncrement.h"
#include "analytics/telemetry/TelemetryDataSender.h"
#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/ApplicationState.h"

#include <condition_variable>

namespace {

// Guards implSlot(). As a function-local static it is built on first use, whatever the order in
// which other files' statics are initialised.
std::mutex& implMutex() {
    static std::mutex mutex;
    return mutex;
}

RefPtr<TelemetryImpl>& implSlot() {
    static RefPtr<TelemetryImpl> slot;
    return slot;
}

// Guards publishedSlot(). It is not held together with implMutex() here: each block ends before
// the other lock is taken, so no lock order is needed.
std::mutex& publishedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Stays empty until setupCurrentSessionWithKey, so currentSession() can return null, whereas
// TelemetryImpl::instance() creates the object on demand.
RefPtr<TelemetryImpl>& publishedSlot() {
    static RefPtr<TelemetryImpl> slot;
    return slot;
}

} // namespace

RefPtr<TelemetryImpl> TelemetrySession::setupCurrentSessionWithKey(const std::optional<std::string>& apiKey) {
    const RefPtr<TelemetryImpl> impl = TelemetryImpl::instance();
    {
        std::lock_guard lock(publishedMutex());
        publishedSlot() = impl;
    }
    impl->setupForApiKey(apiKey);
    return impl;
}

RefPtr<TelemetryImpl> TelemetrySession::currentSession() {
    std::lock_guard lock(publishedMutex());
    return publishedSlot();
}

void TelemetrySession::cleanup() {
    // Held to the end of the function, so this reference is let go outside the lock and after the
    // queue has drained and the sender is gone.
    RefPtr<TelemetryImpl> published;
    {
        std::lock_guard lock(publishedMutex());
        published = std::move(publishedSlot());
    }
    TelemetryImpl::cleanup();
}

RefPtr<TelemetryImpl> TelemetryImpl::instance() {
    std::lock_guard lock(implMutex());
    RefPtr<TelemetryImpl>& slot = implSlot();
    if (!slot)
        slot = RefPtr<TelemetryImpl>::make();
    return slot;
}

void TelemetryImpl::cleanup() {
    RefPtr<TelemetryImpl> released;
    {
        std::lock_guard lock(implMutex());
        released = std::move(implSlot());
    }
    // An empty synchronous task on a serial queue returns only after the work queued before it has
    // run, so that work is finished before the sender is cleaned up.
    if (released)
        released->_queue->sync([] {});
    TelemetryDataSender::cleanup();
}

TelemetryImpl::TelemetryImpl() : _queue(platform::DispatchQueue::serial(kQueueLabel)) {
    TelemetrySession::registerCoders();
}

TelemetryImpl::~TelemetryImpl() {
    // The queue runs what it still holds before it goes; the tasks reach this object, which is still whole.
    _queue.reset();
}

void TelemetryImpl::setupForApiKey(const std::optional<std::string>& apiKey) {
    // Taken on the calling thread, so time spent waiting in the queue does not shift it, and
    // startTime() and the session get the same value.
    std::optional<Date> start = TelemetryProtocolData::now();
    {
        // Set before the task is queued: apiKey() and startTime() give the new values as soon as
        // this method returns, even if the session is not built yet.
        std::lock_guard lock(_mutex);
        _apiKey = apiKey;
        _startTime = start;
    }
    _queue->async([this, apiKey, start] {
        // The flag is touched only on the queue and so needs no lock. The sender is set up once
        // per instance, however often the key changes.
        if (!_senderReady) {
            TelemetryDataSender::setupInstanceWithQueue(_queue);
            _senderReady = true;
        }
        TelemetryAutoIncrement::instance().resetAll();
        // An existing session is archived first. With a key it then yields its own successor;
        // without one it is dropped, and later operations do nothing. With neither a session nor a
        // key there is nothing to do.
        if (_session) {
            _session->archiveSession();
            _session = apiKey ? _session->sessionWithNewEventsWithApiKey(*apiKey, start) : nullptr;
        } else if (apiKey) {
            _session = TelemetrySession::sessionWithApiKey(*apiKey, start);
        }
    });
}

// The session is checked when the task runs, not when it is posted, so a call made right after
// setupForApiKey finds the new session. The operation runs after the caller has returned, so it
// must capture its arguments by value.
void TelemetryImpl::perform(std::function<void(TelemetrySession&)> operation) {
    _queue->async([this, operation = std::move(operation)] {
        if (_session)
            operation(*_session);
    });
}

// Waits for the work queued earlier, so a getter sees the effect of a setter called before it on
// the same thread. Capturing by reference is sound because sync returns only after the closure has
// run.
template <class T>
T TelemetryImpl::read(T (TelemetrySession::*getter)() const, T fallback) {
    T value = fallback;
    _queue->sync([&] {
        if (_session)
            value = ((*_session).*getter)();
    });
    return value;
}

void TelemetryImpl::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                                float verticalAccuracy) {
    perform([=](TelemetrySession& s) {
        s.setLatitude(latitude, longitude, horizontalAccuracy, verticalAccuracy);
    });
}

void TelemetryImpl::setEventLoggingEnabled(bool enabled) {
    perform([=](TelemetrySession& s) { s.setEventLoggingEnabled(enabled); });
}

void TelemetryImpl::setUserID(std::optional<std::string> userID) {
    perform([userID = std::move(userID)](TelemetrySession& s) { s.setUserID(userID); });
}

void TelemetryImpl::setSessionReportsOnCloseEnabled(bool enabled) {
    perform([=](TelemetrySession& s) { s.setSessionReportsOnCloseEnabled(enabled); });
}

void TelemetryImpl::setSessionReportsOnPauseEnabled(bool enabled) {
    perform([=](TelemetrySession& s) { s.setSessionReportsOnPauseEnabled(enabled); });
}

void TelemetryImpl::setCrashReportingEnabled(bool enabled) {
    perform([=](TelemetrySession& s) { s.setCrashReportingEnabled(enabled); });
}

void TelemetryImpl::maybeIncrementPageView() {
    perform([](TelemetrySession& s) { s.maybeIncrementPageView(); });
}

void TelemetryImpl::setGenderAsString(const std::string& gender) {
    perform([gender](TelemetrySession& s) { s.setGenderAsString(gender); });
}

void TelemetryImpl::setAgeInYears(int years) {
    perform([=](TelemetrySession& s) { s.setAgeInYears(years); });
}

void TelemetryImpl::recordEvent(const std::string& name, const TelemetryEvent::Parameters& parameters,
                                bool timed) {
    perform([name, parameters, timed](TelemetrySession& s) { s.recordEvent(name, parameters, timed); });
}

void TelemetryImpl::endTimedEvent(const std::string& name, const TelemetryEvent::Parameters& parameters) {
    perform([name, parameters](TelemetrySession& s) { s.endTimedEvent(name, parameters); });
}

// A null exception is recorded as "nil", any other as its name and what() joined by ": ".
void TelemetryImpl::recordError(const std::string& errorId, const std::string& message,
                                const std::exception* exception, const Data& liveReport) {
    // The exception may not outlive the caller: what the session keeps of it is taken now.
    recordException(errorId, message,
                    exception ? TelemetryUtil::exceptionName(*exception) + ": " + exception->what() : "nil",
                    liveReport);
}

void TelemetryImpl::recordException(const std::string& errorId, const std::string& message,
                                    const std::string& described, const Data& liveReport) {
    // Copies the strings and the report, since the references may be dangling when the queue gets
    // here.
    perform([=](TelemetrySession& s) { s.recordException(errorId, message, described, liveReport); });
}

void TelemetryImpl::recordError(const std::string& errorId, const std::string& message,
                                const std::error_code& error, const Data& liveReport) {
    // An error_code is a small value that can be copied whole, so unlike an exception it need not
    // be turned into text first.
    perform([=](TelemetrySession& s) { s.recordError(errorId, message, error, liveReport); });
}

void TelemetryImpl::recordError(const std::string& errorId, const std::string& message,
                                const std::string& exceptionString, int errorType, const Data& liveReport) {
    perform([=](TelemetrySession& s) {
        s.recordError(errorId, message, exceptionString, errorType, liveReport);
    });
}

void TelemetryImpl::recordPurchaseItem(const platform::PropertyValue& item) {
    perform([item](TelemetrySession& s) { s.recordPurchaseItem(item); });
}

// Does not use perform(), because the background task has to be ended even when there is no
// session.
void TelemetryImpl::pauseSession() {
    platform::ApplicationState& application = platform::ApplicationState::shared();
    // Begun on the calling thread, before the work is queued, so that it also covers the time
    // spent waiting in the queue.
    const platform::ApplicationState::BackgroundTaskId task =
        platform::ApplicationState::isMultitaskingSupported()
            ? application.beginBackgroundTask(
                  [] { TelemetryUtil::log("Telemetry: Session suspend expiration handler reached"); })
            : platform::ApplicationState::kInvalidBackgroundTask;
    _queue->async([this, task, &application] {
        if (_session)
            _session->pauseSession();
        if (task != platform::ApplicationState::kInvalidBackgroundTask)
            application.endBackgroundTask(task);
    });
}

void TelemetryImpl::markSessionAsResuming() {
    perform([](TelemetrySession& s) { s.markSessionAsResuming(); });
}

void TelemetryImpl::resumeSession() {
    perform([](TelemetrySession& s) { s.resumeSession(); });
}

void TelemetryImpl::endSessionAsync() {
    perform([](TelemetrySession& s) { s.endSessionAsync(); });
}

// Blocks until the session has ended, unlike endSessionAsync(), which only queues the request.
void TelemetryImpl::endSession() {
    _queue->sync([this] {
        if (_session)
            _session->endSession();
    });
}

void TelemetryImpl::sendSessionsToServerForCreateSession() {
    perform([](TelemetrySession& s) { s.sendSessionsToServerForCreateSession(); });
}

double TelemetryImpl::latitude() {
    return read(&TelemetrySession::latitude, 0.0);
}

double TelemetryImpl::longitude() {
    return read(&TelemetrySession::longitude, 0.0);
}

float TelemetryImpl::accuracy() {
    return read(&TelemetrySession::accuracy, 0.0f);
}

int TelemetryImpl::gender() {
    // The enumerator is converted to int because read() deduces one type from both the getter and
    // the fallback.
    return read(&TelemetrySession::gender, int(TelemetrySession::GenderUnknown));
}

std::optional<TelemetryImpl::Date> TelemetryImpl::age() {
    return read(&TelemetrySession::age, std::optional<Date>());
}

int TelemetryImpl::pageViewCount() {
    return read(&TelemetrySession::pageViewCount, 0);
}

std::optional<TelemetryImpl::Date> TelemetryImpl::pauseTime() {
    return read(&TelemetrySession::pauseTime, std::optional<Date>());
}

std::optional<std::string> TelemetryImpl::apiKey() const {
    std::lock_guard lock(_mutex);
    return _apiKey;
}

std::optional<TelemetryImpl::Date> TelemetryImpl::startTime() const {
    std::lock_guard lock(_mutex);
    return _startTime;
}

// True once the work queued before the call has run, false if the timeout comes first.
bool TelemetryImpl::waitForQueue(std::chrono::milliseconds timeout) {
    // On the queue itself a wait would block the very task that has to finish, so it answers at
    // once, even with later work pending.
    if (platform::DispatchQueue::current() == _queue.get())
        return true;
    struct Signal {
        std::mutex mutex;
        std::condition_variable reached;
        bool done = false;
    };
    // Shared with the task, because after a timeout this function returns while the task may still
    // be queued and will lock the mutex later.
    const auto signal = std::make_shared<Signal>();
    _queue->async([signal] {
        std::lock_guard lock(signal->mutex);
        signal->done = true;
        signal->reached.notify_all();
    });
    std::unique_lock lock(signal->mutex);
    // The predicate covers a signal given before the wait began as well as spurious wake-ups.
    return signal->reached.wait_for(lock, timeout, [&] { return signal->done; });
}

// Unlike perform(), calls back even without a session, passing null. The pointer should not be
// kept, since a later setupForApiKey can replace the session.
void TelemetryImpl::inspectSession(const std::function<void(TelemetrySession*)>& inspect) {
    _queue->sync([&] { inspect(_session.get()); });
}
