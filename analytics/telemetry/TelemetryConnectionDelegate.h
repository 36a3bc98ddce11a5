#pragma once

#include "analytics/telemetry/TelemetryHTTPResponse.h"
#include "analytics/telemetry/TelemetryHttpTaskDelegate.h"

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <optional>

class TelemetryHttpAsyncTask;

// Collects the reply of one analytics request and tells the task's delegate how it ended: a status of
// 200-299 (after redirects) is a success; any other status fails with "Failed to load url" 4, a connection
// that broke off fails with its own error (status 0, empty body), and a request the client dropped is
// cancelled. The callbacks keep the order a connection would make them in: the reply, its bytes, the end.
class TelemetryConnectionDelegate : public Ref {
public:
    using Data = TelemetryHTTPResponse::Data;
    using Error = TelemetryHTTPResponse::Error;

    static RefPtr<TelemetryConnectionDelegate>
    initWithTaskDelegate(RefPtr<TelemetryHttpTaskDelegate> delegate, TelemetryHttpAsyncTask* parent);

    bool isDone() const { return _done; }
    RefPtr<TelemetryHTTPResponse> constructResponse() const;

    // The client's outcome of the request, told as the callbacks below.
    void complete(const platform::HttpClient::Response& outcome);

    void didReceiveResponse(const platform::HttpClient::Response& response);
    void didReceiveData(const Data& bytes);
    void connectionDidFinishLoading();
    void didFailWithError(Error error);
    void connectionCanceled();

    const Data& body() const { return _body; }
    const std::optional<Error>& error() const { return _error; }

private:
    RefPtr<TelemetryHttpAsyncTask> task() const;

    Data _body;
    std::optional<platform::HttpClient::Response> _response;
    std::optional<Error> _error;
    bool _done = false;
    RefPtr<TelemetryHttpTaskDelegate> _httpTaskDelegate;
    // The task owns this delegate; a strong reference back would keep both alive for ever.
    TelemetryHttpAsyncTask* _httpTask = nullptr;
};
