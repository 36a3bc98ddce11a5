#pragma once

#include "analytics/telemetry/TelemetryConnectionDelegate.h"
#include "analytics/telemetry/TelemetryHttpTaskDelegate.h"

#include "platform/core/ApplicationState.h"
#include "platform/core/HttpClient.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {
class DispatchQueue;
}

// One asynchronous analytics request on the platform's HTTP client: 20 s to answer, no cache, redirects
// followed, no cookies. Its delegate hears the outcome on the queue the task was started on (the analytics
// queue), with no hop through the main thread.
//
//     RefPtr<TelemetryHttpAsyncTask> task = TelemetryHttpAsyncTask::post(url, body, headers, sender, false);
//     task->setTag(blockId);
//     task->startInRunLoop(analyticsQueue);
class TelemetryHttpAsyncTask : public Ref {
public:
    using Data = TelemetryHTTPResponse::Data;
    using HeaderFields = std::map<std::string, std::string, std::less<>>;
    using QueryDictionary = std::map<std::string, std::string, std::less<>>;

    static constexpr double kDefaultTimeout = 20;

    static RefPtr<TelemetryHttpAsyncTask> get(const std::string& url,
                                              RefPtr<TelemetryHttpTaskDelegate> delegate,
                                              const HeaderFields& headerFields = {});
    static RefPtr<TelemetryHttpAsyncTask> post(const std::string& url, Data body,
                                               RefPtr<TelemetryHttpTaskDelegate> delegate,
                                               const HeaderFields& headerFields = {});
    // A task that starts at once (on the main queue's side of the client) unless told not to.
    static RefPtr<TelemetryHttpAsyncTask> sendMethod(const std::string& method, const std::string& url,
                                                     Data body, const HeaderFields& headerFields,
                                                     RefPtr<TelemetryHttpTaskDelegate> delegate,
                                                     bool startImmediately = true,
                                                     double timeoutInterval = kDefaultTimeout);

    // Sends the request; its outcome reaches the delegate on `queue` (the main queue when null).
    void startInRunLoop(std::shared_ptr<platform::DispatchQueue> queue);
    // The delegate is not told.
    void cancelTask();

    const std::string& tag() const { return _tag; }
    void setTag(std::string tag) { _tag = std::move(tag); }
    platform::PropertyValue::Dictionary& taskParams() { return _taskParams; }
    platform::ApplicationState::BackgroundTaskId backgroundTask() const { return _backgroundTask; }
    void setBackgroundTask(platform::ApplicationState::BackgroundTaskId id) { _backgroundTask = id; }
    const platform::HttpClient::Request& request() const { return _request; }
    const RefPtr<TelemetryConnectionDelegate>& connectionDelegate() const { return _delegate; }

    // --- Query strings and URLs ---
    // "k=v" pairs in the map's order joined by "&", nothing escaped.
    static std::string queryDictionaryToString(const QueryDictionary& query);
    // Pieces split at "&", each at its first "=": a piece without "=" (an empty one too) maps to "";
    // anything after a second "=" is ignored.
    static QueryDictionary stringToQueryDictionary(std::string_view text);
    // "protocol://host:port/path?query"; http without a protocol, no port when it is 0 or 80, and each
    // other part only when given.
    static std::string
    urlWithProtocol(std::optional<std::string> protocol, std::optional<std::string> host, int port,
                    std::optional<std::string> path,
                    const std::variant<std::monostate, std::string, QueryDictionary>& query);

private:
    platform::HttpClient::Request _request;
    std::optional<platform::HttpClient::RequestId> _connection;
    RefPtr<TelemetryConnectionDelegate> _delegate;
    std::string _tag;
    platform::PropertyValue::Dictionary _taskParams;
    platform::ApplicationState::BackgroundTaskId _backgroundTask =
        platform::ApplicationState::kInvalidBackgroundTask;
};
