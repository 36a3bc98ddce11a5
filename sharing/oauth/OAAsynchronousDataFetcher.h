#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/oauth/OAServiceTicket.h"

#include <functional>

// Signs a request and sends it without waiting; one call-back on the main queue when it is over. A reply of
// any status finishes (a 404 with `didSucceed` false, the body for the caller to read); only a transport
// failure fails. The fetcher keeps itself alive until its call-back has run, and then lets go of both.
//
//     OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(request, [](const OAServiceTicket& ticket,
//         const Bytes& data) { ... }, [](const OAServiceTicket& ticket, const OAFetchError& error) { ... })
//         ->start();
class OAAsynchronousDataFetcher : public Ref {
public:
    using Bytes = platform::HttpClient::Bytes;
    using DidFinish = std::function<void(const OAServiceTicket& ticket, const Bytes& data)>;
    using DidFail = std::function<void(const OAServiceTicket& ticket, const OAFetchError& error)>;

    // Autoreleased: the caller owns nothing. A missing call-back is no call-back.
    static OAAsynchronousDataFetcher* asynchronousFetcherWithRequest(OAMutableURLRequest* request,
                                                                     DidFinish didFinish, DidFail didFail);
    OAAsynchronousDataFetcher(OAMutableURLRequest* request, DidFinish didFinish, DidFail didFail);
    ~OAAsynchronousDataFetcher() override;

    // Prepares the request and sends it; a second start drops the first exchange.
    void start();
    // Drops the exchange; no call-back follows.
    void cancel();

    OAMutableURLRequest* request() const { return _request.get(); }

private:
    void finish(const platform::HttpClient::Response& reply);

    RefPtr<OAMutableURLRequest> _request;
    DidFinish _didFinish;
    DidFail _didFail;
    platform::HttpClient::RequestId _connection = 0;
    RefPtr<OAAsynchronousDataFetcher> _self; // from start to the call-back
};
