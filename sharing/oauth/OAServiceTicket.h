#pragma once

#include "platform/core/HttpClient.h"
#include "platform/core/RefPtr.h"
#include "sharing/oauth/OAMutableURLRequest.h"

#include <optional>
#include <string>

// Why a fetch ended without a reply: the transport's error and what it said.
struct OAFetchError {
    platform::HttpClient::Error code = platform::HttpClient::Error::None;
    std::string description;
};

// How a signed request went: the request, the reply's status and headers (none when no reply came) and
// whether it succeeded, a status below 400. The reply's body travels beside the ticket.
struct OAServiceTicket {
    RefPtr<OAMutableURLRequest> request;
    std::optional<platform::HttpClient::Response> response;
    platform::HttpClient::Bytes data; // empty: the fetchers hand the body over on its own
    bool didSucceed = false;

    // The ticket of a reply, its body left out; the transport's failure, when there was one, in `error`.
    static OAServiceTicket forReply(OAMutableURLRequest* request, const platform::HttpClient::Response& reply,
                                    std::optional<OAFetchError>& error);
};
