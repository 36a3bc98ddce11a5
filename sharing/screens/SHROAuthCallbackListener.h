#pragma once

#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class LoopbackHttpServer;
}

// Where the browser comes back after an OAuth login: a listener on 127.0.0.1 at a port of the system's
// choosing that serves the path of the configured callback ("http://127.0.0.1/twitter-callback" is served
// as "http://127.0.0.1:PORT/twitter-callback"). The browser gets a page telling the player to return to the
// game; the address it was sent to is handed to `setArrival`'s call-back on the main queue. Other paths are
// not found and reach nobody.
class SHROAuthCallbackListener : public Ref {
public:
    static constexpr const char* kReturnText = "You can return to Wakeloop now";
    using Arrival = std::function<void(const std::string& url)>;

    // Binds at once; a callback that is not plain http to this machine is served at its path all the same.
    explicit SHROAuthCallbackListener(std::string_view callbackURL);
    ~SHROAuthCallbackListener() override;

    // False when no port could be bound (logged).
    bool listening() const;
    // The callback with the listener's port: what the service is told and what the page matches.
    const std::string& callbackURL() const { return _callbackURL; }
    void setArrival(Arrival arrival) { _arrival = std::move(arrival); }

private:
    std::string _callbackURL;
    Arrival _arrival;
    std::unique_ptr<platform::LoopbackHttpServer> _server;
};
