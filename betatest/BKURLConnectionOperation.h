#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

// One HTTP exchange of the component, run as an operation of the network manager's queue: the queue's thread
// waits for the reply (so one operation at a time means one exchange at a time), and the completion runs on
// the SDK queue. A body file is streamed with its size as Content-Length. Failures carry the codes of the
// original platform's URL errors, which decide the retries.
class BKURLConnectionOperation : public Ref {
public:
    // The URL error codes a failure reports (0 for none).
    enum ErrorCode : int {
        None = 0,
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        CallIsActive = -1019,
        CannotOpenFile = -3001,
    };
    using Handler =
        std::function<void(BKURLConnectionOperation* operation, const platform::HttpClient::Bytes& data,
                           const platform::HttpClient::Response& response, int error)>;

    static constexpr double kTimeoutSeconds = 60;

    // Null for a request the client would refuse (a URL outside the transport rule).
    static RefPtr<BKURLConnectionOperation> initWithRequest(platform::HttpClient::Request request,
                                                            std::optional<std::string> streamPath,
                                                            Handler handler);

    // Runs the exchange on the calling thread (the operation queue's) and posts the completion.
    void start();
    void cancel();
    bool isCancelled() const { return _cancelled.load(); }
    bool isFinished() const { return _isFinished.load(); }
    bool isExecuting() const { return _isExecuting.load(); }
    const platform::HttpClient::Request& request() const { return _request; }

    static int errorCodeFor(platform::HttpClient::Error error);

private:
    friend class RefPtr<BKURLConnectionOperation>;
    BKURLConnectionOperation(platform::HttpClient::Request request, std::optional<std::string> streamPath,
                             Handler handler);

    platform::HttpClient::Request _request;
    Handler _handler;
    std::optional<std::string> _streamPath;
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _isFinished{false};
    std::atomic<bool> _isExecuting{false};
};
