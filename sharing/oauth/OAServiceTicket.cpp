/*
 * Turns the transport's reply into a ticket that keeps status and headers, and separates transport
 * failures from HTTP ones.
 */
#include "sharing/oauth/OAServiceTicket.h"

OAServiceTicket OAServiceTicket::forReply(OAMutableURLRequest* request,
                                          const platform::HttpClient::Response& reply,
                                          std::optional<OAFetchError>& error) {
    OAServiceTicket ticket;
    ticket.request = request;
    if (reply.status != 0) {
        ticket.response = reply;
        ticket.response->body.clear();
    }
    // Clears an error left from an earlier call. A 404 sets none: it only leaves `didSucceed`
    // false, while a transport failure fills `error`.
    error.reset();
    if (reply.error != platform::HttpClient::Error::None)
        error = OAFetchError{reply.error, reply.message.empty() ? platform::HttpClient::describe(reply.error)
                                                                : reply.message};
    else
        ticket.didSucceed = reply.status < 400;
    return ticket;
}
