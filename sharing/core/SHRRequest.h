#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"

#include <functional>
#include <optional>
#include <string>

// One asynchronous HTTP request of the sharing kit that needs no signature (the Twitter sharer's address
// shortening), with one call-back when it has finished, on the main queue:
//
//     RefPtr<SHRRequest> request = RefPtr<SHRRequest>::make(url, std::nullopt, [](SHRRequest* r) {
//         if (r->success()) ... r->getResult() ...
//     });
//     request->start();
//
// It goes through the platform's HTTP client with the shared cookie jar and a 90-second time-out. The
// parameters are the body, sent with `method`; a request without parameters is a GET, whatever `method`
// says. Success is a reply of 200 or 201. The request lives until it has finished.
class SHRRequest : public Ref {
public:
    using Finished = std::function<void(SHRRequest* request)>;
    static constexpr double kTimeout = 90;

    SHRRequest(std::string url, std::optional<std::string> params, Finished isFinished,
               std::string method = "GET", bool autostart = false);
    ~SHRRequest() override;

    void setHeaderFields(platform::HttpClient::Headers headers) { _headerFields = std::move(headers); }
    void start();

    const std::string& url() const { return _url; }
    const std::optional<std::string>& params() const { return _params; }
    const std::string& method() const { return _method; }
    // The reply's status; 0 before a reply came.
    int statusCode() const { return _statusCode; }
    const platform::HttpClient::Headers& headers() const { return _headers; }
    const platform::HttpClient::Bytes& data() const { return _data; }
    bool success() const { return _success; }
    // The reply's body as text, made once.
    const std::string& getResult();
    std::string description() const override;

private:
    void finish(const platform::HttpClient::Response& response);

    const std::string _url;
    const std::optional<std::string> _params;
    const std::string _method;
    platform::HttpClient::Headers _headerFields;
    Finished _isFinished;
    int _statusCode = 0;
    platform::HttpClient::Headers _headers;
    platform::HttpClient::Bytes _data;
    std::optional<std::string> _result;
    bool _success = false;
};
