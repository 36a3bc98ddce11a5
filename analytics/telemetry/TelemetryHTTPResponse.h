#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The outcome of one analytics request: the reply's body, status and headers (names lower-cased), and the
// error of a request that failed. A connection that never got a reply keeps status 0 and an empty body.
// A reply can be kept on disk ("telemetryResponse<seconds>", a property list) and read back later.
class TelemetryHTTPResponse : public Ref {
public:
    using Data = std::vector<std::uint8_t>;
    using Headers = std::map<std::string, std::string, std::less<>>;

    // What went wrong, in the form the session and the upload queue read it: a domain and a code.
    struct Error {
        std::string domain;
        int code = 0;
        std::string description;
        friend bool operator==(const Error&, const Error&) = default;
    };
    // The error of a reply outside 200-299.
    static constexpr const char* kFailedToLoadDomain = "Failed to load url";
    static constexpr int kFailedToLoadCode = 4;
    // The error of a connection that could not be made or broke off.
    static constexpr const char* kNetworkDomain = "kCFErrorDomainCFNetwork";

    // From a reply of the HTTP client (headers only when a reply came) and the error, if any.
    static RefPtr<TelemetryHTTPResponse> initWithResponse(const platform::HttpClient::Response* response,
                                                          const Data& body, std::optional<Error> error);
    static RefPtr<TelemetryHTTPResponse> initWithBody(Data body, int statusCode, const Headers& headers,
                                                      std::optional<Error> error);

    const Data& body() const { return _body; }
    int statusCode() const { return _statusCode; }
    const Headers& headers() const { return _headers; }
    const std::optional<Error>& error() const { return _error; }

    // Status 200 to 399.
    bool isSuccess() const { return _statusCode >= 200 && _statusCode <= 399; }
    bool isError() const { return !isSuccess(); }
    // "status:%ld error:%@ body:%@".
    std::string description() const override;

    // Writes {"statusCode", "body", "headers"} to filePath(now in whole seconds) atomically; the path, or
    // none when it could not be written.
    std::optional<std::string> saveToDisk() const;
    // The reply kept at the path; null when the file is missing or is no such property list (one larger
    // than any is not read).
    static RefPtr<TelemetryHTTPResponse> readFromURL(const std::string& path);
    // The same from the file's bytes.
    static RefPtr<TelemetryHTTPResponse> readFromBytes(std::span<const std::uint8_t> bytes);
    static std::string filePath(std::int64_t seconds);

private:
    Data _body;
    int _statusCode = 0;
    Headers _headers;
    std::optional<Error> _error;
};
