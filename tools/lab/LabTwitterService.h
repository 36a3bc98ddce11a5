#pragma once

#include "platform/loopback/LoopbackHttpServer.h"

#include <cstdio>
#include <optional>

// Twitter, its image host and its address shortener on this machine (routes of `wakeloop-lab serve`), so
// that the game's Twitter share runs from login to tweet with
//
//     WAKELOOP_TWITTER_URL=http://127.0.0.1:8080 WAKELOOP_IMAGEHOST_URL=http://127.0.0.1:8080 ...
//
// It checks every OAuth signature with the game's consumer secret and the secrets it handed out, hands out
// tokens with "/" and "+" in them, and its authorisation page sends the browser straight back to the
// callback with a verifier (and a session cookie, as a real login would leave). Each request is printed:
// the tokens, the statuses, the uploads. Requests of other routes are not its own (nothing).
std::optional<platform::LoopbackHttpServer::Reply>
twitterServiceReply(const platform::LoopbackHttpServer::Request& request, std::FILE* out);
