/*
 * Runs one exchange on the calling thread and stores the response and error before calling back,
 * so a call-back can read both here. Whether `_error` is set picks the call-back.
 */
#include "sharing/oauth/OADataFetcher.h"

void OADataFetcher::fetchDataWithRequest(OAMutableURLRequest* request, const DidFinish& didFinish,
                                         const DidFail& didFail) {
    request->prepare();
    const platform::HttpClient::Response reply =
        platform::HttpClient::shared().sendSync(request->httpRequest());
    const OAServiceTicket ticket = OAServiceTicket::forReply(request, reply, _error);
    _response = ticket.response;
    if (_error) {
        if (didFail)
            didFail(ticket, *_error);
    } else if (didFinish) {
        didFinish(ticket, reply.body);
    }
}
