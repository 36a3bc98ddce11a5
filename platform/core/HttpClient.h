#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class DispatchQueue;

// HTTP for the service kits, on libcurl: one network thread drives every transfer of the client through a
// multi handle; it starts with the first request.
//
// One transport rule guards every request and every redirect (`allowed`): https with the peer's certificate
// and host name verified (no option turns that off), plain http only to this machine. A refused URL fails
// with `Error::Policy` before any connection is made. Redirects are followed up to kMaxRedirects; a 303, and
// a 301 or 302 of a POST, continue as GET without the body; credentials ("Authorization", "Cookie") are not
// carried to another host. Reply bodies are capped at kMaxBodyBytes.
//
// A completion runs on the queue the request names (the main queue by default), once, unless the request
// was cancelled first. A failure still reports what arrived (status, headers, a partial body).
//
//     platform::HttpClient::Request request;
//     request.method = "POST";
//     request.url = *endpoint + "/aas.do";
//     request.body = upload;
//     request.timeout = 20;
//     HttpClient::shared().send(std::move(request), [](const HttpClient::Response& reply) { ... });
class HttpClient {
public:
    using Bytes = std::vector<std::uint8_t>;
    // In the order sent or received; a name may repeat ("Set-Cookie").
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using RequestId = std::uint64_t;

    enum class Cookies {
        None,   // no cookie is sent, none is stored
        Shared, // the process's one cookie jar, shared by every request of this mode
    };

    enum class Error {
        None,
        Policy,           // the transport rule refused the URL, or the URL or request is malformed
        Connect,          // no connection: unknown host, refused, TLS handshake or verification failed
        Timeout,          // no complete reply within the request's timeout
        ConnectionLost,   // the server closed the connection early, or answered something that is not HTTP
        TooLarge,         // the reply's body grew past kMaxBodyBytes
        TooManyRedirects, // more than kMaxRedirects
        File,             // the body file could not be read
        Cancelled,        // the client stopped before the reply came
    };

    struct Request {
        std::string method = "GET";
        std::string url;
        Headers headers;
        Bytes body;
        // When set, the body is streamed from this file instead, with its size as Content-Length.
        std::string bodyFile;
        double timeout = 60; // seconds for the whole exchange, redirects included
        Cookies cookies = Cookies::None;
        // Where the completion runs; null for the main queue.
        std::shared_ptr<DispatchQueue> queue;
    };

    struct Response {
        Error error = Error::None;
        int status = 0; // 0 when no reply came
        Headers headers;
        Bytes body;
        std::string url;     // after redirects
        std::string message; // what went wrong, for a log line

        // The last header of that name, whatever its case.
        std::optional<std::string> header(std::string_view name) const;
        std::string text() const { return std::string(body.begin(), body.end()); }
    };

    using Completion = std::function<void(const Response&)>;

    static constexpr std::size_t kMaxBodyBytes = std::size_t{16} << 20;
    static constexpr int kMaxRedirects = 10;

    static HttpClient& shared();
    HttpClient();
    // Stops the network thread; requests still under way complete with Error::Cancelled.
    ~HttpClient();
    // The same for a client that stays (the shared one, as a program ends): later requests complete with
    // Error::Cancelled too, and no thread is started again.
    void stop();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestId send(Request request, Completion completion);
    // After it returns, the request's completion never starts. False when the completion already ran or
    // started (or the id is unknown).
    bool cancel(RequestId id);
    // Waits on the calling thread for the reply. Refused on the main thread, which must never wait on the
    // network: Error::Policy and a log line.
    Response sendSync(Request request);

    // Forgets every cookie of the shared jar that a request to this URL would send.
    void deleteCookiesForUrl(const std::string& url);

    // The transport rule: https to any host; http only to 127.0.0.1, ::1 or localhost; nothing else, and
    // nothing malformed.
    static bool allowed(std::string_view url);

    static const char* describe(Error error);

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace platform
