/*
 * Runs a small loopback web server that catches the browser's return from a login. The constructor
 * binds the port, then publishes the origin and callback address that the request handler compares
 * each request with. A match is answered with a short page, and its full address is passed to the
 * main queue, where the arrival call-back runs.
 */
#include "sharing/screens/SHROAuthCallbackListener.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"
#include "platform/loopback/LoopbackHttpServer.h"
#include "sharing/screens/SHROAuthView.h"

#include <mutex>

namespace {

// The path of a URL, from the first "/" after the authority; "/" when it has none.
std::string pathOf(std::string_view url) {
    // "host/cb?x=1" gives "/cb"; a query or fragment that comes before any slash means there is no
    // path, so "host?x=/a" gives "/".
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t slash = url.find_first_of("/?#", start);
    if (slash == std::string_view::npos || url[slash] != '/')
        return "/";
    return std::string(url.substr(slash, url.find_first_of("?#", slash) - slash));
}

std::string returnPage() {
    return std::string("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Wakeloop</title></head>"
                       "<body><p>") +
           SHROAuthCallbackListener::kReturnText + "</p></body></html>\n";
}

} // namespace

SHROAuthCallbackListener::SHROAuthCallbackListener(std::string_view callbackURL) {
    // The port is known once bound: the handler, on the server's threads, reads the callback under a lock.
    struct Shared {
        std::mutex mutex;
        std::string origin;
        std::string callback;
    };
    auto shared = std::make_shared<Shared>();
    // The handler keeps only a weak reference, as the listener owns the server that holds the
    // handler.
    WeakRef<SHROAuthCallbackListener> weak(this);
    _server = std::make_unique<platform::LoopbackHttpServer>(
        [weak, shared](const platform::LoopbackHttpServer::Request& request) {
            std::string arrived, callback;
            {
                std::lock_guard lock(shared->mutex);
                arrived = shared->origin + request.target;
                callback = shared->callback;
            }
            // Until the constructor has published the callback it is empty, and requests that
            // arrive that early get a 404.
            if (request.method != "GET" || callback.empty() ||
                !SHROAuthView::isCallbackURL(arrived, callback))
                return platform::LoopbackHttpServer::Reply(404, "Not found\n",
                                                           {{"Content-Type", "text/plain; charset=utf-8"}});
            platform::DispatchQueue::main().async([weak, arrived] {
                // The listener may be gone by the time the main queue gets here, or have no
                // call-back set, so both are checked.
                if (SHROAuthCallbackListener* listener = weak.get(); listener && listener->_arrival)
                    listener->_arrival(arrived);
            });
            return platform::LoopbackHttpServer::Reply(
                200, returnPage(),
                {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}});
        });
    if (!_server->listening()) {
        platform::Log::error("sharing: no port for the login's callback on 127.0.0.1");
        return;
    }
    std::lock_guard lock(shared->mutex);
    shared->origin = "http://127.0.0.1:" + std::to_string(_server->port());
    shared->callback = _callbackURL = shared->origin + pathOf(callbackURL);
}

SHROAuthCallbackListener::~SHROAuthCallbackListener() = default;

bool SHROAuthCallbackListener::listening() const {
    return _server && _server->listening();
}
