#include "sharing/oauth/OAAsynchronousDataFetcher.h"

#include <utility>

OAAsynchronousDataFetcher*
OAAsynchronousDataFetcher::asynchronousFetcherWithRequest(OAMutableURLRequest* request, DidFinish didFinish,
                                                          DidFail didFail) {
    return newAutoreleased<OAAsynchronousDataFetcher>(request, std::move(didFinish), std::move(didFail));
}

OAAsynchronousDataFetcher::OAAsynchronousDataFetcher(OAMutableURLRequest* request, DidFinish didFinish,
                                                     DidFail didFail)
    : _request(request), _didFinish(std::move(didFinish)), _didFail(std::move(didFail)) {}

OAAsynchronousDataFetcher::~OAAsynchronousDataFetcher() {
    cancel();
}

void OAAsynchronousDataFetcher::start() {
    cancel();
    _request->prepare();
    // The fetcher keeps itself until its call-back; the network thread only holds a weak handle, so that
    // nothing of the caller's is let go there.
    _self = this;
    WeakRef<OAAsynchronousDataFetcher> weak(this);
    _connection = platform::HttpClient::shared().send(_request->httpRequest(),
                                                      [weak](const platform::HttpClient::Response& reply) {
                                                          if (OAAsynchronousDataFetcher* fetcher = weak.get())
                                                              fetcher->finish(reply);
                                                      });
}

void OAAsynchronousDataFetcher::cancel() {
    if (_connection != 0)
        platform::HttpClient::shared().cancel(std::exchange(_connection, 0));
    // Last: it may be the fetcher's last reference.
    const RefPtr<OAAsynchronousDataFetcher> release = std::move(_self);
}

void OAAsynchronousDataFetcher::finish(const platform::HttpClient::Response& reply) {
    _connection = 0;
    // Alive through the call-backs, which may drop every other reference to this fetcher.
    const RefPtr<OAAsynchronousDataFetcher> keep = std::move(_self);
    DidFinish didFinish = std::exchange(_didFinish, nullptr);
    DidFail didFail = std::exchange(_didFail, nullptr);
    std::optional<OAFetchError> error;
    const OAServiceTicket ticket = OAServiceTicket::forReply(_request.get(), reply, error);
    if (error) {
        if (didFail)
            didFail(ticket, *error);
    } else if (didFinish) {
        didFinish(ticket, reply.body);
    }
}
