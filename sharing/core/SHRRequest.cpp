/*
 * Sends one HTTP request and keeps its reply for the caller. start() clears the previous body and
 * hands the request to the shared client; finish() records the reply in full before it runs the
 * call-back, so the call-back can read every accessor.
 */
#include "sharing/core/SHRRequest.h"

#include "platform/core/RefPtr.h"

namespace {

// The reason phrase of the common statuses, as the platform described a reply.
const char* statusText(int status) {
    switch (status) {
    case 0:
        return "no response";
    case 200:
        return "no error";
    case 201:
        return "created";
    case 204:
        return "no content";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 304:
        return "not modified";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 500:
        return "internal server error";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    default:
        // The order of the tests matters: 504 gives "server error", 418 gives "client error", and
        // an unlisted status below 400, such as 206, gives "unknown".
        return status >= 500 ? "server error" : status >= 400 ? "client error" : "unknown";
    }
}

} // namespace

SHRRequest::SHRRequest(std::string url, std::optional<std::string> params, Finished isFinished,
                       std::string method, bool autostart)
    : _url(std::move(url)), _params(std::move(params)), _method(std::move(method)),
      _isFinished(std::move(isFinished)) {
    if (autostart)
        start();
}

SHRRequest::~SHRRequest() = default;

void SHRRequest::start() {
    _data.clear();
    _result.reset();
    platform::HttpClient::Request request;
    request.url = _url;
    request.timeout = kTimeout;
    request.cookies = platform::HttpClient::Cookies::Shared;
    request.headers = _headerFields;
    // Without parameters the request's method is left at the client's default and no body is set.
    // Empty but present parameters still send with _method.
    if (_params) {
        request.method = _method;
        request.body.assign(_params->begin(), _params->end());
    }
    // The lambda holds a reference to this request, so it survives until the reply even if the
    // caller lets go. The object must therefore be reference-counted, not on the stack.
    platform::HttpClient::shared().send(
        std::move(request), [self = RefPtr<SHRRequest>(this)](
                                const platform::HttpClient::Response& response) { self->finish(response); });
}

void SHRRequest::finish(const platform::HttpClient::Response& response) {
    _statusCode = response.status;
    _headers = response.headers;
    _data = response.body;
    _result.reset();
    // Other 2xx replies, 204 among them, do not count as success.
    _success = response.status == 200 || response.status == 201;
    // Dropped once called, as a delegate is let go: the call-back may hold what holds this request.
    Finished finished = std::move(_isFinished);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly. A second
    // start() would therefore finish without a call-back.
    _isFinished = nullptr;
    if (finished)
        finished(this);
}

// The text is built on first demand and kept; start() and finish() discard it, which ends the life
// of a reference returned earlier.
const std::string& SHRRequest::getResult() {
    if (!_result)
        _result.emplace(_data.begin(), _data.end());
    return *_result;
}

std::string SHRRequest::description() const {
    return "method: " + (_params ? _method : std::string("GET")) + "\nurl: " + _url +
           "\nparams: " + _params.value_or("(null)") + "\nresponse: " + std::to_string(_statusCode) + " (" +
           statusText(_statusCode) + ")\ndata: " + std::string(_data.begin(), _data.end());
}
