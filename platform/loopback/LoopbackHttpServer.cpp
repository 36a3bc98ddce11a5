/*
 * Answers HTTP over plain blocking sockets, with one thread accepting and one per connection. A
 * connection thread gathers bytes in a buffer, parses one request from its front, records it,
 * picks a reply and sends it, then starts over if the connection stays open. The scripted replies,
 * recorded requests, connection lists and stop flag are shared under `_mutex`, and `_changed`
 * wakes both callers waiting for requests and threads sitting out a reply's delay. Shutdown has a
 * fixed order: the accept thread ends first, then the open sockets are cut, then the connection
 * threads are joined.
 */
#include "platform/loopback/LoopbackHttpServer.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// Tested before each read while the blank line is still missing, so the buffer can pass the limit
// by up to one 16 KiB chunk.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

// The sizes are compared first because views carry no terminating zero, and because equal lengths
// rule out a mere prefix match.
bool headerNameEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Walks from the back, so of two headers with the same name the later one wins.
std::optional<std::string> headerOf(const LoopbackHttpServer::Headers& headers, std::string_view name) {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (headerNameEquals(it->first, name))
            return it->second;
    return std::nullopt;
}

// The result still points into the caller's bytes, so it has to be copied before they change, as
// parseHead does.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A status not listed still gets a well-formed line: 418 goes out as "418 Status".
const char* reasonFor(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// One send may take only part of the bytes, so the rest is sent in further turns. MSG_NOSIGNAL
// turns a vanished client into an error return, where SIGPIPE would end the process.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Parses the request line and headers of `head` (without the blank line); false when malformed.
bool parseHead(std::string_view head, LoopbackHttpServer::Request& request) {
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    // Cutting at the first and the last space keeps a target with spaces whole: "GET /a b
    // HTTP/1.1" gives "/a b". With a single space both positions are equal and the line is
    // refused.
    const std::size_t first = line.find(' ');
    const std::size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return false;
    request.method = std::string(line.substr(0, first));
    request.target = std::string(line.substr(first + 1, last - first - 1));
    request.version = std::string(line.substr(last + 1));
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/1."))
        return false;
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);
    // `at` stands on the "\r\n" before the next field. When no further line end is found it
    // becomes npos, which ends the loop after the last field.
    for (std::size_t at = lineEnd; at != std::string_view::npos && at < head.size();) {
        at += 2;
        const std::size_t end = head.find("\r\n", at);
        const std::string_view field = head.substr(at, end == std::string_view::npos ? head.npos : end - at);
        at = end;
        if (field.empty())
            continue;
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        request.headers.emplace_back(std::string(field.substr(0, colon)),
                                     std::string(trimmed(field.substr(colon + 1))));
    }
    return true;
}

// A HEAD reply keeps the Content-Length of the body it leaves out, so a 5-byte body is announced
// as 5 and not sent.
std::string formatReply(const LoopbackHttpServer::Reply& reply, bool head, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (!headerOf(reply.headers, "Content-Length"))
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!head)
        out += reply.body;
    return out;
}

} // namespace

// The mutex keeps the destructor's cut and the connection thread's close apart. Without it, cut
// could shut down a descriptor number that had been closed and already reused elsewhere.
struct LoopbackHttpServer::Connection {
    std::mutex mutex;
    int fd = -1;

    void cut() {
        std::lock_guard lock(mutex);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    void close() {
        std::lock_guard lock(mutex);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

std::optional<std::string> LoopbackHttpServer::Request::header(std::string_view name) const {
    return headerOf(headers, name);
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::uint16_t port) : _handler(std::move(handler)) {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    _wakeFd = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int yes = 1;
    // The chain stops at the first failing call. The final getsockname overwrites `address`, which
    // is how a requested port 0 becomes the real one below.
    if (_listenFd < 0 || _wakeFd < 0 ||
        ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
        ::bind(_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listenFd, 64) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Log::error("LoopbackHttpServer: cannot listen on 127.0.0.1:%u: %s", port, std::strerror(errno));
        if (_listenFd >= 0)
            ::close(_listenFd);
        _listenFd = -1;
        return;
    }
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // Set under the lock so that a thread in waitFor either sees the flag in its predicate or
        // is already waiting when the notify comes.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof one);
    }
    if (_acceptThread.joinable())
        _acceptThread.join();
    // No connection starts now: cut the open ones so that their threads end.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_mutex);
        for (const auto& connection : _connections)
            connection->cut();
        // The threads are joined after the lock is released, since they take `_mutex` themselves
        // to record requests and fetch replies.
        threads.swap(_connectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
    if (_wakeFd >= 0)
        ::close(_wakeFd);
}

// A path without a leading slash gets one: "final" becomes "/final", and an empty path becomes
// "/".
std::string LoopbackHttpServer::url(std::string_view path) const {
    std::string out = "http://127.0.0.1:" + std::to_string(_port);
    if (!path.starts_with('/'))
        out += '/';
    return out.append(path);
}

void LoopbackHttpServer::script(Reply reply) {
    std::lock_guard lock(_mutex);
    _scripted.push_back(std::move(reply));
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

// Entries stay in the list after their connection has closed, so its size is the running total.
std::size_t LoopbackHttpServer::connectionCount() const {
    std::lock_guard lock(_mutex);
    return _connections.size();
}

void LoopbackHttpServer::acceptLoop() {
    ThreadHooks::enter("LoopbackHttpServer");
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Log::error("LoopbackHttpServer: poll failed: %s", std::strerror(errno));
            return;
        }
        // Checked before accepting, so a stop wins over a client that is waiting. The eventfd is
        // not read, so it stays readable.
        if (fds[1].revents)
            return;
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // Held over the stop check and both insertions, so the connection and its thread are
        // registered together or not at all.
        std::lock_guard lock(_mutex);
        if (_stopping) {
            connection->close();
            return;
        }
        _connections.push_back(connection);
        _connectionThreads.emplace_back([this, connection] {
            ThreadHooks::enter("LoopbackHttpServer connection");
            serve(connection);
            connection->close();
        });
    }
}

void LoopbackHttpServer::serve(const std::shared_ptr<Connection>& connection) {
    const int fd = connection->fd; // stays open until this thread closes it
    std::string buffer;
    char chunk[16 * 1024];
    // An interrupted call counts as success with nothing added, and the callers' loops simply try
    // again. False means the peer closed, the socket was cut or the read failed.
    const auto receive = [&] {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0)
            buffer.append(chunk, static_cast<std::size_t>(got));
        return got > 0 || (got < 0 && errno == EINTR);
    };
    // Refused requests are neither recorded nor use up a scripted reply; the connection ends after
    // the answer.
    const auto refuse = [&](int status) {
        Reply reply;
        reply.status = status;
        sendAll(fd, formatReply(reply, false, false));
    };
    // Each turn serves one request. `buffer` outlives the turn, because a read may already hold
    // the start of the next request.
    for (;;) {
        std::size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeadBytes)
                return refuse(431);
            if (!receive())
                return;
        }
        Request request;
        if (!parseHead(std::string_view(buffer).substr(0, headEnd), request))
            return refuse(400);
        if (request.header("Transfer-Encoding"))
            return refuse(501); // request bodies come with a Content-Length only
        std::uint64_t length = 0;
        if (const auto declared = request.header("Content-Length")) {
            const auto [end, error] =
                std::from_chars(declared->data(), declared->data() + declared->size(), length);
            // The whole value must be digits: "12x" stops early and gets 400, as do an empty value
            // and one too large for 64 bits.
            if (error != std::errc() || end != declared->data() + declared->size())
                return refuse(400);
            if (length > kMaxBodyBytes)
                return refuse(413);
        }
        // Such a client may hold its body back until told to go on, so this precedes the body
        // read. It follows the length check, so an oversized body is refused first.
        if (const auto expect = request.header("Expect"); expect && headerNameEquals(*expect, "100-continue"))
            sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        const std::size_t bodyStart = headEnd + 4;
        // The subtraction cannot wrap, as the buffer holds at least the head and its 4-byte blank
        // line.
        while (buffer.size() - bodyStart < length)
            if (!receive())
                return;
        request.body = buffer.substr(bodyStart, static_cast<std::size_t>(length));
        // With headEnd 40 and length 5, the body is bytes 44 to 48 and 49 bytes are dropped.
        buffer.erase(0, bodyStart + static_cast<std::size_t>(length));

        const auto connectionHeader = request.header("Connection");
        // HTTP/1.1 stays open unless told "close"; other versions close unless told "keep-alive".
        const bool keepAlive = request.version == "HTTP/1.1"
                                   ? !(connectionHeader && headerNameEquals(*connectionHeader, "close"))
                                   : (connectionHeader && headerNameEquals(*connectionHeader, "keep-alive"));
        const bool head = request.method == "HEAD";
        {
            // Recorded before answering, so a client that has its reply will find the request in
            // requests().
            std::lock_guard lock(_mutex);
            _requests.push_back(request);
        }
        _changed.notify_all();
        const Reply reply = replyFor(request);
        if (reply.delay > 0 && !waitFor(reply.delay))
            return;
        if (reply.close)
            return;
        if (!reply.raw.empty()) {
            sendAll(fd, reply.raw);
            return;
        }
        if (!sendAll(fd, formatReply(reply, head, keepAlive)))
            return;
        const auto declared = headerOf(reply.headers, "Content-Length");
        // After a declared length that differs from the body, the client could not tell where the
        // next reply starts, so the connection ends.
        if (!keepAlive || (declared && *declared != std::to_string(reply.body.size())))
            return;
    }
}

LoopbackHttpServer::Reply LoopbackHttpServer::replyFor(const Request& request) {
    {
        std::lock_guard lock(_mutex);
        if (!_scripted.empty()) {
            Reply reply = std::move(_scripted.front());
            _scripted.pop_front();
            return reply;
        }
    }
    // Called with `_mutex` released, so a handler may itself call script() or requests().
    if (_handler)
        return _handler(request);
    Reply reply;
    reply.status = 404;
    return reply;
}

bool LoopbackHttpServer::waitFor(double seconds) {
    std::unique_lock lock(_mutex);
    // The predicate is false if the full delay passed without a stop, hence the negation.
    // Notifications for new requests only recheck it.
    return !_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _stopping; });
}

} // namespace platform
