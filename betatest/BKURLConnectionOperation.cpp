/*
 * Runs one HTTP exchange synchronously on the calling thread and posts the outcome to the SDK
 * queue. The request is checked when the operation is made, start() sends it, and the client's
 * error is turned into a numeric code before the handler sees it.
 */
#include "betatest/BKURLConnectionOperation.h"

#include "betatest/BetaKitRoutines.h"
#include "platform/core/ApplicationState.h"

using platform::HttpClient;

RefPtr<BKURLConnectionOperation>
BKURLConnectionOperation::initWithRequest(HttpClient::Request request, std::optional<std::string> streamPath,
                                          Handler handler) {
    if (!HttpClient::allowed(request.url))
        return nullptr;
    return RefPtr<BKURLConnectionOperation>::make(std::move(request), std::move(streamPath),
                                                  std::move(handler));
}

BKURLConnectionOperation::BKURLConnectionOperation(HttpClient::Request request,
                                                   std::optional<std::string> streamPath, Handler handler)
    : _request(std::move(request)), _handler(std::move(handler)), _streamPath(std::move(streamPath)) {
    if (_streamPath)
        _request.bodyFile = *_streamPath;
}

int BKURLConnectionOperation::errorCodeFor(HttpClient::Error error) {
    switch (error) {
    case HttpClient::Error::None:
        return None;
    case HttpClient::Error::Policy:
        return BadURL;
    case HttpClient::Error::Connect:
        return CannotConnectToHost;
    case HttpClient::Error::Timeout:
        return TimedOut;
    case HttpClient::Error::ConnectionLost:
        return NetworkConnectionLost;
    case HttpClient::Error::File:
        return CannotOpenFile;
    case HttpClient::Error::Cancelled:
        return Cancelled;
    default:
        return Unknown;
    }
}

void BKURLConnectionOperation::start() {
    // A cancel is looked at here and again after the reply. One that arrives during the exchange
    // does not interrupt it, but the handler is then not called.
    if (_cancelled)
        return;
    _isExecuting = true;
    auto& application = platform::ApplicationState::shared();
    const auto task = application.beginBackgroundTask({});
    // A copy is sent, so request() still returns the full request afterwards.
    HttpClient::Request request = _request;
    HttpClient::Response response = HttpClient::shared().sendSync(std::move(request));
    application.endBackgroundTask(task);
    if (_handler && !_cancelled) {
        // The posted task holds a reference, so the operation and its handler outlive the caller's
        // release until the handler has run.
        RefPtr<BKURLConnectionOperation> self(this);
        const int error = errorCodeFor(response.error);
        bk_async([self, response = std::move(response), error] {
            self->_handler(self.get(), response.body, response, error);
        });
    }
    // Set once the handler is posted, not once it has run: isFinished() says nothing about the
    // completion.
    _isExecuting = false;
    _isFinished = true;
}

void BKURLConnectionOperation::cancel() {
    _cancelled = true;
}
