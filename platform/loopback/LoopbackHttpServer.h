#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// A small HTTP/1.1 server on 127.0.0.1 for the service kits' tests and the lab's stand-in services: it
// stands where the analytics, sharing and beta-testing services would, so that no test and no lab run
// reaches past this machine. The sharing kit also hears the browser's return from a login on one. It binds
// the loopback address only (port 0 picks a free one), accepts on a thread of its own and serves each
// connection on another, with keep-alive and Content-Length bodies. Every request is recorded; each is
// answered by the next scripted reply, else by the handler, else 404.
//
//     platform::LoopbackHttpServer server;
//     server.script(LoopbackHttpServer::Reply::redirect(302, "/final"));
//     server.script({200, "done"});
//     ... request server.url("/start") ...
//     EXPECT_EQ(server.requests().back().path, "/final");
class LoopbackHttpServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string target; // as sent: path and query
        std::string path;
        std::string query; // after "?", not decoded
        std::string version;
        Headers headers;
        std::string body;

        // The last header of that name, whatever its case.
        std::optional<std::string> header(std::string_view name) const;
    };

    struct Reply {
        int status = 200;
        // Content-Length is added unless given; a given one that the body does not fill closes the
        // connection after the body, as a server dying mid-reply would.
        Headers headers;
        std::string body;
        double delay = 0;   // seconds to wait before answering
        bool close = false; // close the connection without any answer
        std::string raw;    // when set, these bytes go out instead of a reply, and the connection closes

        Reply(int status = 200, std::string body = {}, Headers headers = {})
            : status(status), headers(std::move(headers)), body(std::move(body)) {}
        static Reply redirect(int status, std::string location) {
            return Reply(status, {}, {{"Location", std::move(location)}});
        }
        static Reply delayed(double seconds, std::string body) {
            Reply reply(200, std::move(body));
            reply.delay = seconds;
            return reply;
        }
        // The connection closes without a word.
        static Reply hangUp() {
            Reply reply;
            reply.close = true;
            return reply;
        }
        static Reply rawBytes(std::string bytes) {
            Reply reply;
            reply.raw = std::move(bytes);
            return reply;
        }
    };

    // Runs on the connection's thread; several may run at once.
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler = {}, std::uint16_t port = 0);
    // Stops accepting, cuts every connection (a delayed reply is never sent) and waits for the threads.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when the address could not be bound (logged).
    bool listening() const { return _listenFd >= 0; }
    std::uint16_t port() const { return _port; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(std::string_view path = "/") const;

    void script(Reply reply);

    std::vector<Request> requests() const;
    // Waits until that many requests have arrived; false when the time ran out first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Connections accepted so far: fewer than requests when the client kept a connection alive.
    std::size_t connectionCount() const;

private:
    struct Connection;

    void acceptLoop();
    void serve(const std::shared_ptr<Connection>& connection);
    Reply replyFor(const Request& request);
    // Waits for the reply's delay; false when the server stops meanwhile.
    bool waitFor(double seconds);

    Handler _handler;
    int _listenFd = -1;
    int _wakeFd = -1;
    std::uint16_t _port = 0;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping = false;
    std::deque<Reply> _scripted;
    std::vector<Request> _requests;
    std::vector<std::shared_ptr<Connection>> _connections;
    std::vector<std::thread> _connectionThreads;
    std::thread _acceptThread;
};

} // namespace platform
