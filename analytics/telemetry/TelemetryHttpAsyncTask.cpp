/*
 * Prepares and sends analytics requests, and joins or splits query strings and URLs. get and post
 * both go through sendMethod, which fills the request, attaches the connection delegate and
 * normally starts the task. The client's reply is then handed to that delegate's complete(). The
 * string helpers are static and touch no task.
 */
#include "analytics/telemetry/TelemetryHttpAsyncTask.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/DispatchQueue.h"

using platform::HttpClient;

RefPtr<TelemetryHttpAsyncTask> TelemetryHttpAsyncTask::get(const std::string& url,
                                                           RefPtr<TelemetryHttpTaskDelegate> delegate,
                                                           const HeaderFields& headerFields) {
    return sendMethod("GET", url, {}, headerFields, std::move(delegate));
}

RefPtr<TelemetryHttpAsyncTask> TelemetryHttpAsyncTask::post(const std::string& url, Data body,
                                                            RefPtr<TelemetryHttpTaskDelegate> delegate,
                                                            const HeaderFields& headerFields) {
    return sendMethod("POST", url, std::move(body), headerFields, std::move(delegate));
}

RefPtr<TelemetryHttpAsyncTask> TelemetryHttpAsyncTask::sendMethod(
    const std::string& method, const std::string& url, Data body, const HeaderFields& headerFields,
    RefPtr<TelemetryHttpTaskDelegate> delegate, bool startImmediately, double timeoutInterval) {
    auto task = RefPtr<TelemetryHttpAsyncTask>::make();
    task->_request.method = method;
    task->_request.url = url;
    task->_request.body = std::move(body);
    for (const auto& [name, value] : headerFields)
        task->_request.headers.emplace_back(name, value);
    task->_request.timeout = timeoutInterval;
    // The analytics service sets no cookie the kit would want back: its cookies travel in the body.
    task->_request.cookies = HttpClient::Cookies::None;
    // Set before the start, because the reply handler calls through _delegate.
    task->_delegate = TelemetryConnectionDelegate::initWithTaskDelegate(std::move(delegate), task.get());
    if (startImmediately)
        task->startInRunLoop(nullptr);
    return task;
}

void TelemetryHttpAsyncTask::startInRunLoop(std::shared_ptr<platform::DispatchQueue> queue) {
    // A task sends once. _connection is not cleared by a reply or by cancelTask(), so a finished
    // or cancelled task cannot be started again.
    if (_connection)
        return;
    // A copy is sent, so request() still returns the full request afterwards.
    HttpClient::Request request = _request;
    request.queue = std::move(queue);
    // The task stays alive until its outcome is told (or it is cancelled).
    RefPtr<TelemetryHttpAsyncTask> self(this);
    _connection = HttpClient::shared().send(
        std::move(request), [self](const HttpClient::Response& reply) { self->_delegate->complete(reply); });
}

void TelemetryHttpAsyncTask::cancelTask() {
    // Does nothing before the start, when there is no connection id yet.
    if (_connection)
        HttpClient::shared().cancel(*_connection);
}

// {"a": "1", "b": "2"} gives "a=1&b=2", and an empty map gives an empty string.
std::string TelemetryHttpAsyncTask::queryDictionaryToString(const QueryDictionary& query) {
    std::string text;
    for (const auto& [key, value] : query) {
        if (!text.empty())
            text += '&';
        text += key + "=" + value;
    }
    return text;
}

TelemetryHttpAsyncTask::QueryDictionary
TelemetryHttpAsyncTask::stringToQueryDictionary(std::string_view text) {
    // The utilities' rule for a URL's parameters is this one: give it the text as a URL's parameter part.
    std::string parameters(1, '?');
    parameters.append(text);
    return *TelemetryUtil::createParamKeysDictFromUrlParams(parameters, nullptr, nullptr);
}

std::string TelemetryHttpAsyncTask::urlWithProtocol(
    std::optional<std::string> protocol, std::optional<std::string> host, int port,
    std::optional<std::string> path,
    const std::variant<std::monostate, std::string, QueryDictionary>& query) {
    std::string url = protocol ? *protocol : std::string("http");
    url.append("://");
    if (host)
        url += *host;
    if (port != 0 && port != 80)
        url.append(":").append(std::to_string(port));
    if (path)
        url.append("/").append(*path);
    // An empty string or empty map still adds the "?"; only the monostate leaves it out.
    if (const std::string* text = std::get_if<std::string>(&query))
        url.append("?").append(*text);
    else if (const QueryDictionary* map = std::get_if<QueryDictionary>(&query))
        url.append("?").append(queryDictionaryToString(*map));
    return url;
}
