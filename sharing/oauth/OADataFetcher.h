#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"
#include "sharing/oauth/OAAsynchronousDataFetcher.h"

// The fetcher's contract run to its end on the calling thread: signs, sends, waits for the reply and calls
// back before it returns. Never on the main thread, which must not wait on the network: there the fetch
// fails at once.
class OADataFetcher : public Ref {
public:
    using Bytes = platform::HttpClient::Bytes;
    using DidFinish = OAAsynchronousDataFetcher::DidFinish;
    using DidFail = OAAsynchronousDataFetcher::DidFail;

    void fetchDataWithRequest(OAMutableURLRequest* request, const DidFinish& didFinish,
                              const DidFail& didFail);

    const std::optional<platform::HttpClient::Response>& response() const { return _response; }
    // The last fetch's failure, when it failed.
    const std::optional<OAFetchError>& error() const { return _error; }

private:
    std::optional<platform::HttpClient::Response> _response;
    std::optional<OAFetchError> _error;
};
