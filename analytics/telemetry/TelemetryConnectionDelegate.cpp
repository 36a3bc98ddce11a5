/*
 * Turns the finished outcome of one request into a single verdict for the task's delegate.
 * complete() picks the path by the outcome's error, and a reply with a body goes through the same
 * steps a live connection would take. Each ending sets _done before it reports, and success and
 * failure also update the last network error shared through TelemetryNetworkUtil. The response
 * handed over is built from _response, _body and _error as they stand at that moment, so they must
 * be filled before the delegate is called.
 */
#include "analytics/telemetry/TelemetryConnectionDelegate.h"

#include "analytics/telemetry/TelemetryHttpAsyncTask.h"
#include "analytics/telemetry/TelemetryNetworkUtil.h"
#include "analytics/telemetry/TelemetryUtil.h"

using platform::HttpClient;

RefPtr<TelemetryConnectionDelegate>
TelemetryConnectionDelegate::initWithTaskDelegate(RefPtr<TelemetryHttpTaskDelegate> delegate,
                                                  TelemetryHttpAsyncTask* parent) {
    auto result = RefPtr<TelemetryConnectionDelegate>::make();
    result->_httpTaskDelegate = std::move(delegate);
    result->_httpTask = parent;
    return result;
}

RefPtr<TelemetryHttpAsyncTask> TelemetryConnectionDelegate::task() const {
    return RefPtr<TelemetryHttpAsyncTask>(_httpTask);
}

RefPtr<TelemetryHTTPResponse> TelemetryConnectionDelegate::constructResponse() const {
    // Without a reply, as after a broken connection, the response is built from a null pointer, an
    // empty body and the error.
    return TelemetryHTTPResponse::initWithResponse(_response ? &*_response : nullptr, _body, _error);
}

void TelemetryConnectionDelegate::complete(const HttpClient::Response& outcome) {
    switch (outcome.error) {
    case HttpClient::Error::None:
        didReceiveResponse(outcome);
        didReceiveData(outcome.body);
        connectionDidFinishLoading();
        return;
    case HttpClient::Error::Cancelled:
        connectionCanceled();
        return;
    default:
        didFailWithError({TelemetryHTTPResponse::kNetworkDomain, static_cast<int>(outcome.error),
                          std::string(HttpClient::describe(outcome.error)) +
                              (outcome.message.empty() ? "" : ": " + outcome.message)});
        return;
    }
}

void TelemetryConnectionDelegate::didReceiveResponse(const HttpClient::Response& response) {
    TelemetryUtil::log("Telemetry: HTTP connection delegate received response[%d %s]", response.status,
                       response.url.c_str());
    // The bytes reach _body through didReceiveData; the copy kept here drops its own so they are
    // not held twice.
    _response = response;
    _response->body.clear();
}

void TelemetryConnectionDelegate::didReceiveData(const Data& bytes) {
    _body.insert(_body.end(), bytes.begin(), bytes.end());
}

void TelemetryConnectionDelegate::connectionDidFinishLoading() {
    _done = true;
    // A finish without a reply counts as status 0, which is outside 200-299 and so fails.
    const int status = _response ? _response->status : 0;
    if (status >= 200 && status <= 299) {
        TelemetryNetworkUtil::setLastNetworkOperationError(std::nullopt);
        if (_httpTaskDelegate)
            _httpTaskDelegate->requestSuccessful(task(), constructResponse());
        return;
    }
    TelemetryNetworkUtil::setLastNetworkOperationError(Error{TelemetryHTTPResponse::kFailedToLoadDomain,
                                                             TelemetryHTTPResponse::kFailedToLoadCode,
                                                             "HTTP status " + std::to_string(status)});
    if (_httpTaskDelegate)
        _httpTaskDelegate->requestDidFail(task(), constructResponse());
}

void TelemetryConnectionDelegate::didFailWithError(Error error) {
    // Copied, not moved: constructResponse() below reads _error after the argument has been given
    // away.
    _error = error;
    _done = true;
    TelemetryNetworkUtil::setLastNetworkOperationError(std::move(error));
    if (_httpTaskDelegate)
        _httpTaskDelegate->requestDidFail(task(), constructResponse());
}

void TelemetryConnectionDelegate::connectionCanceled() {
    // A cancelled request says nothing about the network, so the last network error stays as it
    // was.
    _done = true;
    if (_httpTaskDelegate)
        _httpTaskDelegate->requestDidCancel(task(), constructResponse());
}
